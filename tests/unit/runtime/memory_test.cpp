/*
 * Exercises the memory manager directly: how series sizes are rounded and grown, where buffers and
 * their data areas are placed, when a buffer goes into a big frame instead of a series frame, how
 * expansion and copying carry contents, and how node frames hand out, free and batch-release
 * nodes. Each test starts from a freshly reserved arena with memory and the collector
 * reinitialised. Tests then read buffers through series_of and buffer_of and walk the frame lists
 * in memory::record. Several tests also set frame fields by hand to force one allocation path.
 */
#include "runtime/memory.h"

#include <gtest/gtest.h>

#include "runtime/collector.h"
#include "runtime/fire.h"
#include "runtime/memory_probe.h"
#include "runtime/series.h"

namespace zel {
namespace {

using memory::buffer;
using memory::buffer_of;

// Each test starts from an empty memory manager (earlier tests' frames are simply abandoned).
class Memory : public ::testing::Test {
 protected:
  // Reserves the arena before laying out memory and the collector, so every test sees empty frame
  // lists.
  void SetUp() override {
    arena::reserve();
    memory::init();
    collector::init();
  }
};

TEST_F(Memory, SizesRoundToSixteenAndEmptyRequestsGetAMinimum) {
  // Count times unit rounds up to a multiple of 16: 17 gives 32, 3x4=12 gives 16, 5x4=20 gives 32.
  // A count of 0 through alloc_series gives size 0, and the only flags outside the unit bits are
  // in_use and plain.
  struct Case { i32 count, unit; i32 size; } cases[] = {
      {17, 1, 32}, {16, 1, 16}, {1, 16, 16}, {3, 4, 16}, {5, 4, 32}, {0, 16, 0}};
  for (const auto& c : cases) {
    const SeriesBuffer* s = memory::series_of(memory::alloc_series(c.count, c.unit, 0));
    EXPECT_EQ(s->size, c.size) << c.count << " x " << c.unit;
    EXPECT_EQ(memory::unit_of(s), static_cast<u32>(c.unit));
    EXPECT_EQ(s->flags & ~series_flag::unit_mask, series_flag::in_use | series_flag::plain);
  }
  // Unlike alloc_series, alloc_bytes and alloc_codepoints give an empty request a 16-byte data
  // area, which is 16, 8 or 4 units for unit 1, 2 or 4.
  EXPECT_EQ(memory::series_of(memory::alloc_bytes(0))->size, 16);
  for (i32 unit : {1, 2, 4}) {
    const SeriesBuffer* s = memory::series_of(memory::alloc_codepoints(0, unit));
    EXPECT_EQ(s->size / unit, 16 / unit);
  }
}

TEST_F(Memory, GrowthDoublesUpToTheSeriesLimitAndRefusesANeedPastIt) {
  const i64 max = memory::kMaxSeriesBytes;
  // Doubling 64 covers a need of 65, giving 128; doubling to 128 falls short of 1000, so the need
  // itself is taken.
  EXPECT_EQ(memory::grown_size(64, 65), 128);
  EXPECT_EQ(memory::grown_size(64, 1000), 1000);
  // doubling past the limit stops at it, so a need that fits is still met
  EXPECT_EQ(memory::grown_size(0x50000000, 0x50000010), max);
  // A need past kMaxSeriesBytes throws FiredError, and so does one far past it.
  EXPECT_THROW(memory::grown_size(0x50000000, max + 1), FiredError);
  EXPECT_THROW(memory::grown_size(16, i64{1} << 40), FiredError);
}

// Sizes from one byte to 70000 bytes, a fixed series and a 3 MB big buffer cover every placement
// path.
TEST_F(Memory, DataAreasAreSixteenByteAligned) {
  for (i32 n : {1, 7, 33, 1000, 70000}) {
    const addr_t b = buffer_of(memory::alloc_bytes(n));
    EXPECT_EQ(memory::data_start(b) % 16, 0u);
  }
  EXPECT_EQ(memory::data_start(buffer_of(memory::alloc_fixed_series(10, 16, 0))) % 16, 0u);
  EXPECT_EQ(memory::data_start(buffer_of(memory::alloc_bytes(3 << 20))) % 16, 0u);
}

TEST_F(Memory, HeadRoomPlacesTheHeadInTheMiddle) {
  // Four 16-byte cells make a 64-byte data area; head room of -1 starts the used region 32 bytes
  // in, halfway.
  const addr_t b = memory::alloc_series_buffer(4, 16, -1);
  EXPECT_EQ(buffer(b)->offset, memory::data_start(b) + 32);
  EXPECT_TRUE(buffer(b)->flags & series_flag::head_room);
  EXPECT_TRUE(buffer(b)->flags & series_flag::plain);
}

TEST_F(Memory, BigBuffersFromTwoMegabytesOfFootprint) {
  // A request 16 bytes under 2 MB is big while one 32 bytes under is not, so the footprint
  // compared with 2 MB is 16 bytes more than the data.
  const addr_t just_big = buffer_of(memory::alloc_bytes(0x200000 - 16));
  EXPECT_TRUE(buffer(just_big)->flags & series_flag::big);
  const addr_t just_small = buffer_of(memory::alloc_bytes(0x200000 - 32));
  EXPECT_FALSE(buffer(just_small)->flags & series_flag::big);
  // The big buffer sits right after its frame's header, and the newest big frame heads the list.
  EXPECT_EQ(memory::record.big_frame_head + memory::kFrameHeaderBytes, just_big);
}

TEST_F(Memory, SeriesFramesAreOneThenTwoMegabytes) {
  memory::alloc_bytes(100);
  const addr_t first = memory::record.series_frame_head;
  EXPECT_EQ(memory::series_frame(first)->size - memory::kFrameHeaderBytes, 0x100000u);
  // Three requests of nearly 1 MB cannot share a frame, so new 2 MB frames follow the first; the
  // list is walked to check it runs in ascending address order.
  for (int i = 0; i < 3; ++i) memory::alloc_bytes(0x100000 - 64);
  int frames = 0;
  for (addr_t f = first; f; f = memory::series_frame(f)->next) {
    ++frames;
    if (f != first) {
      EXPECT_EQ(memory::series_frame(f)->size - memory::kFrameHeaderBytes, 0x200000u);
    }
    if (memory::series_frame(f)->next) {
      EXPECT_LT(f, memory::series_frame(f)->next);
    }
  }
  EXPECT_GE(frames, 2);
}

int count_series_frames() {
  int n = 0;
  for (addr_t f = memory::record.series_frame_head; f; f = memory::series_frame(f)->next) ++n;
  return n;
}

TEST_F(Memory, FramesWithTooLittleFreeSpaceAreNotReused) {
  // Free space is a multiple of 16, so the 52428-byte threshold falls between 52416 and 52432.
  for (u32 left : {52432u, 52416u}) {
    memory::init();
    memory::alloc_bytes(16);
    SeriesFrame* first = memory::series_frame(memory::record.series_frame_head);
    // Moving the heap pointer leaves exactly left bytes free in the first frame.
    first->heap = first->end - left;
    memory::alloc_bytes(60000);  // does not fit in the first frame: a second one is made
    SeriesFrame* second = memory::series_frame(memory::record.series_frame_tail);
    ASSERT_NE(first, second);
    // Marking the second frame full makes the next request look at the earlier frame.
    second->heap = second->end;
    memory::alloc_bytes(16);  // the current frame is full; the first one has room
    // 52432 bytes free is above kMinUsefulFree, so the first frame is reused and two frames
    // remain; with 52416 a third frame is made.
    EXPECT_EQ(count_series_frames(), left > memory::kMinUsefulFree ? 2 : 3) << left;
  }
}

TEST_F(Memory, ExpansionMovesTheNodeAndRetiresTheOldBuffer) {
  const addr_t node = memory::alloc_cells(1);
  const addr_t old = buffer_of(node);
  // Marks the one 16-byte cell as used and stamps it so the copy can be checked.
  buffer(old)->tail += 16;
  arena::as<Cell>(buffer(old)->offset)->data1 = 1234;
  // With no extra room asked, the 16-byte buffer doubles to 32; the node now names the new buffer,
  // and the old one loses its node and in_use flag.
  const addr_t grown = memory::expand_series_copy(old, 0);
  EXPECT_EQ(buffer_of(node), grown);
  EXPECT_EQ(buffer(grown)->size, 32);
  EXPECT_EQ(buffer(grown)->tail - buffer(grown)->offset, 16u);
  EXPECT_EQ(arena::as<Cell>(buffer(grown)->offset)->data1, 1234u);
  EXPECT_EQ(buffer(old)->node, 0u);
  EXPECT_FALSE(buffer(old)->flags & series_flag::in_use);

  // Growing to 64 bytes keeps the stamped cell, and bytes 32 through 63 carry the fill byte.
  const addr_t filled = memory::expand_series_filled(grown, 64, 0xAB);
  EXPECT_EQ(arena::as<Cell>(buffer(filled)->offset)->data1, 1234u);
  EXPECT_EQ(arena::at(buffer(filled)->offset)[32], 0xAB);
  EXPECT_EQ(arena::at(buffer(filled)->offset)[63], 0xAB);
}

TEST_F(Memory, TailReservationDoublesOrTakesTwiceTheRequest) {
  // The buffer is full at 16 bytes, so the need is 16+n. Doubling to 32 covers n of 10 or 16.
  // Otherwise twice the request rounded to 16 is taken: 100 gives 208, and 17 gives 34, rounded to
  // 48.
  struct Case { i32 n; i32 size_after; } cases[] = {{100, 208}, {10, 32}, {16, 32}, {17, 48}};
  for (const auto& c : cases) {
    addr_t node = memory::alloc_bytes(16);
    buffer(buffer_of(node))->tail += 16;  // full
    const addr_t old_tail_offset = 16;
    const addr_t at = series::alloc_tail_bytes(buffer_of(node), c.n);
    EXPECT_EQ(buffer(buffer_of(node))->size, c.size_after) << c.n;
    // The reserved bytes start at the old tail, 16 bytes in.
    EXPECT_EQ(at - buffer(buffer_of(node))->offset, old_tail_offset);
    EXPECT_EQ(buffer(buffer_of(node))->tail - buffer(buffer_of(node))->offset, 16u + c.n);
  }
}

TEST_F(Memory, TailCellsGrowTheBlockAndKeepItsCells) {
  const addr_t node = memory::alloc_cells(1);
  // Each new tail cell arrives unset, and earlier cells survive every move the growth makes.
  for (u32 i = 0; i < 100; ++i) {
    Cell* c = series::alloc_tail_cell(buffer_of(node));
    EXPECT_EQ(c->header, TYPE_UNSET);
    c->data1 = i;
  }
  const SeriesBuffer* s = memory::series_of(node);
  ASSERT_EQ(s->tail - s->offset, 1600u);
  // 100 cells use 1600 bytes; doubling from 16 first reaches 2048.
  EXPECT_EQ(s->size, 2048);
  for (u32 i = 0; i < 100; ++i) EXPECT_EQ(arena::as<Cell>(s->offset)[i].data1, i);
}

TEST_F(Memory, CopiesKeepUnitAndLengthButNotOwnershipOrPlacement) {
  // Ten 16-bit units, 20 bytes, with the owned flag set on the source.
  const addr_t node = memory::alloc_codepoints(10, 2);
  memory::set_series_flags(node, series_flag::owned);
  SeriesBuffer* s = memory::series_of(node);
  for (int i = 0; i < 10; ++i) arena::as<u16>(s->offset)[i] = static_cast<u16>(0x100 + i);
  s->tail = s->offset + 20;

  const SeriesBuffer* whole = memory::series_of(memory::copy_series(buffer_of(node)));
  EXPECT_EQ(whole->tail - whole->offset, 20u);
  EXPECT_EQ(memory::unit_of(whole), 2u);
  EXPECT_EQ(arena::as<u16>(whole->offset)[9], 0x109);

  // Four units from index 3 give 8 bytes starting at 0x103, and the copy is not owned.
  const SeriesBuffer* part = memory::series_of(series::copy_part(node, 3, 4));
  EXPECT_EQ(part->tail - part->offset, 8u);
  EXPECT_EQ(memory::unit_of(part), 2u);
  EXPECT_FALSE(part->flags & series_flag::owned);
  EXPECT_EQ(arena::as<u16>(part->offset)[0], 0x103);

  const SeriesBuffer* fixed_copy =
      memory::series_of(memory::copy_series(buffer_of(memory::alloc_fixed_series(4, 16, 0))));
  EXPECT_FALSE(fixed_copy->flags & series_flag::fixed);
}

TEST_F(Memory, UnsetCellsFillTheWholeDataArea) {
  // The used region is empty, yet each of the three cells is already unset with data2 0.
  const SeriesBuffer* s = memory::series_of(memory::alloc_unset_cells(3));
  EXPECT_EQ(s->tail, s->offset);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(arena::as<Cell>(s->offset)[i].header, TYPE_UNSET);
    EXPECT_EQ(arena::as<Cell>(s->offset)[i].data2, 0u);
  }
}

TEST_F(Memory, NodesComeFromFramesOfTenThousand) {
  const addr_t first = memory::alloc_node();
  const addr_t frame = memory::record.node_frame_head;
  EXPECT_EQ(memory::node_frame(frame)->count, 10000u);
  EXPECT_EQ(first, memory::first_node(frame));
  // After 10000 nodes the frame's free list is empty, so the next node opens a new tail frame.
  for (int i = 1; i < 10000; ++i) memory::alloc_node();
  EXPECT_EQ(memory::node_frame(frame)->free, 0u);
  memory::alloc_node();
  EXPECT_NE(memory::record.node_frame_tail, frame);
  memory::free_node(frame, first);
  // Freeing the first node and making its frame current again hands that node back next.
  memory::record.current_node_frame = frame;
  EXPECT_EQ(memory::alloc_node(), first);
}

TEST_F(Memory, ReleasedNodesReturnInAddressOrderInBatches) {
  std::vector<addr_t> nodes;
  // 20001 nodes span three frames of 10000.
  for (int i = 0; i < 20001; ++i) nodes.push_back(memory::alloc_node());
  // A release of 0 is ignored and queues nothing.
  memory::release_node(0);
  EXPECT_EQ(memory::probe::released_count(), 0);
  // Releasing in descending order, the 20001st release flushes the first 20000 and leaves one
  // pending.
  for (int i = 20000; i >= 0; --i) memory::release_node(nodes[static_cast<size_t>(i)]);
  EXPECT_EQ(memory::probe::released_count(), 1) << "the 20001st release flushed the first 20000";
  memory::flush_released_nodes();
  const addr_t f = memory::record.node_frame_head;
  EXPECT_EQ(memory::node_frame(f)->used, 0u);
  EXPECT_EQ(memory::node_frame(f)->free, memory::first_node(f));
  // The first free node's word holds the next node, 4 bytes on.
  EXPECT_EQ(arena::word(memory::first_node(f)), memory::first_node(f) + 4) << "ascending free list";
  // Released in descending order across three frames: every frame's free list comes out whole
  // and ascending.
  for (addr_t frame = f; frame; frame = memory::node_frame(frame)->next) {
    u32 length = 0;
    // Each frame's list must rise strictly and hold count minus used nodes.
    for (addr_t n = memory::node_frame(frame)->free; n; n = arena::word(n)) {
      if (arena::word(n)) {
        ASSERT_LT(n, arena::word(n));
      }
      ++length;
    }
    EXPECT_EQ(length, memory::node_frame(frame)->count - memory::node_frame(frame)->used);
  }
  // With every node released, every node frame is empty and freed.
  memory::free_empty_node_frames();
  EXPECT_EQ(memory::record.node_frame_head, 0u) << "empty node frames are released";
}

TEST_F(Memory, PatternFillRepeatsTheFirstUnit) {
  const addr_t b = buffer_of(memory::alloc_bytes(64));
  u8* p = arena::at(buffer(b)->offset);
  p[0] = 1; p[1] = 2; p[2] = 3;
  // The 3-byte unit is repeated 7 times over 21 bytes, and the end offset is returned; byte 21 is
  // not written.
  EXPECT_EQ(memory::fill_pattern(buffer(b)->offset, 3, 7), buffer(b)->offset + 21);
  for (int i = 0; i < 21; ++i) EXPECT_EQ(p[i], i % 3 + 1) << i;
  EXPECT_EQ(p[21], 0);
}

TEST_F(Memory, TotalCountsPageRoundedFrames) {
  const u32 before = memory::record.total;
  const addr_t f = memory::allocate_frame(5000);
  // A frame request of 5000 bytes counts as 8192 in the total, and freeing the frame takes the
  // same amount back.
  EXPECT_EQ(memory::record.total, before + 8192);
  memory::free_frame(f);
  EXPECT_EQ(memory::record.total, before);
}

}  // namespace
}  // namespace zel
