// Memory manager: OS frames, node frames, series frames, big frames and buffer allocation.
// See memory.h for the invariants. Growth rules: series frames are 1 MB, then 2 MB from the
// second on; a full frame list first tries one collection, then a new frame.
#include "runtime/memory.h"
#include "runtime/memory_probe.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "platform/virtual_memory.h"
#include "runtime/collector.h"
#include "runtime/fire.h"
#include "runtime/invariant.h"
#include "runtime/roots.h"

namespace zel::memory {

MemoryRecord record;

namespace {

constexpr u32 kPage = 4096;

// Nodes of reclaimed buffers, returned to their frames in address order in batches.
std::vector<addr_t>& release_list() {
  static std::vector<addr_t> list;
  return list;
}

[[noreturn]] void fire_internal(int id) { fire(ErrorCategory::internal, id); }

// Big buffers are paid for by bytes: a big allocation first runs a collection once the big
// bytes allocated since the last collection reach those that survived it (at least
// kBigCollectFloor), so a run of large results costs one collection per doubling of the big
// heap instead of one each, and dead big buffers still go back to the system in step.
constexpr u64 kBigCollectFloor = 16u << 20;
u64 big_allocated = 0;  // big bytes allocated since the last collection
u64 big_survived = 0;   // big bytes alive after the last collection

bool big_collection_due(u32 bytes) {
  return big_allocated + bytes >= std::max(kBigCollectFloor, big_survived);
}

// Series frames grow the heap the same way. A request that finds only frames with less than
// kMinUsefulFree left gets a new frame, as one that finds no room after a collection does; but a
// frame with a sliver of room is nearly always there, so without a collection of its own such a
// request would grow the heap for ever while garbage piles up. It runs one first once the frames
// made since the last collection reach the series bytes in use after it (at least
// kSeriesCollectFloor): the heap still grows by new frames between collections, and at most
// doubles before it collects.
constexpr u64 kSeriesCollectFloor = 4u << 20;
u64 frames_made = 0;      // bytes of series frames made since the last collection
u64 series_survived = 0;  // bytes of buffers in series frames after the last collection

bool series_collection_due() {
  return frames_made >= std::max(kSeriesCollectFloor, series_survived);
}

// Sorts arena addresses ascending: a least-significant-digit radix sort in three passes of 11,
// 11 and 10 bits, through a scratch list kept between calls. A release list holds up to 20000
// nodes, where this runs a few times faster than a comparison sort.
void sort_addresses(std::vector<addr_t>& list) {
  static std::vector<addr_t> scratch;
  scratch.resize(list.size());
  std::vector<addr_t>* from = &list;
  std::vector<addr_t>* to = &scratch;
  for (const u32 shift : {0u, 11u, 22u}) {
    std::array<u32, 2048> count{};
    for (const addr_t a : *from) count[(a >> shift) & 2047]++;
    u32 position = 0;
    for (u32& c : count) {
      const u32 n = c;
      c = position;
      position += n;
    }
    for (const addr_t a : *from) (*to)[count[(a >> shift) & 2047]++] = a;
    std::swap(from, to);
  }
  list.swap(scratch);  // three passes leave the sorted addresses in the scratch list
}

u32 round_up(u32 n, u32 to) { return (n + to - 1) / to * to; }

i32 rounded_size(i32 count, i32 unit) {
  const i64 bytes = static_cast<i64>(count) * unit;
  const i64 size = (bytes + 15) & ~i64{15};
  if (count < 0 || size > 0x7FFFFFF0) fire_internal(internal_error::no_memory);
  return static_cast<i32>(size);
}

// Writes a fresh buffer header for a data area of `size` bytes.
void init_header(addr_t b, i32 size, i32 unit, i32 offset, u32 extra_flags) {
  ZEL_ASSERT(size % 16 == 0 && data_start(b) % 16 == 0);
  SeriesBuffer* s = buffer(b);
  s->size = size;
  s->node = 0;
  s->flags = static_cast<u32>(unit) | series_flag::in_use | extra_flags;
  if (offset == -1) {
    s->flags |= series_flag::head_room | series_flag::plain;
    s->offset = data_start(b) + static_cast<u32>(size >> 1);
  } else {
    s->flags |= series_flag::plain;
    s->offset = data_start(b) + static_cast<u32>(offset);
  }
  s->tail = s->offset;
}

bool frame_has_room(addr_t f, u32 bytes) {
  const SeriesFrame* sf = series_frame(f);
  return static_cast<u64>(sf->heap) + bytes <= sf->end;
}

addr_t carve(addr_t f, u32 bytes) {
  SeriesFrame* sf = series_frame(f);
  const addr_t b = sf->heap;
  sf->heap += bytes;
  return b;
}

addr_t link_node(addr_t b) {
  const addr_t node = alloc_node();
  arena::word(node) = b;
  buffer(b)->node = node;
  return node;
}

}  // namespace

void init() {
  record = MemoryRecord{};
  record.base_frame_size = kBaseFrameSize;
  record.next_frame_size = kBaseFrameSize;
  record.max_frame_size = kMaxFrameSize;
  release_list().clear();
  release_list().reserve(kReleaseListSize);
  count_survivors();
}

void fill(addr_t start, addr_t end, u8 byte) {
  if (end > start) std::memset(arena::at(start), byte, end - start);
}

addr_t allocate_frame(u32 size) {
  const u64 wanted = static_cast<u64>(size) + 4;
  if (wanted > 0xFFFFF000u) fire_internal(internal_error::no_memory);
  const u32 rounded = round_up(static_cast<u32>(wanted), kPage);
  addr_t region;
  try {
    region = platform::allocate_virtual(rounded);
  } catch (const platform::VirtualMemoryError&) {
    fire_internal(internal_error::no_memory);
  }
  record.total += rounded;
  arena::word(region) = rounded;
  return region + 4;
}

void free_frame(addr_t frame) {
  const addr_t region = frame - 4;
  const u32 rounded = arena::word(region);
  try {
    platform::free_virtual(region, rounded);
  } catch (const platform::VirtualMemoryError&) {
    fire_internal(internal_error::wrong_mem);
  }
  record.total -= rounded;
}

// ---- node frames ----

addr_t new_node_frame(i32 count) {
  const addr_t f = allocate_frame(sizeof(NodeFrame) + 4 * static_cast<u32>(count));
  NodeFrame* nf = node_frame(f);
  *nf = NodeFrame{};
  nf->count = static_cast<u32>(count);
  const addr_t first = first_node(f);
  for (i32 i = 0; i < count - 1; ++i) arena::word(first + 4 * i) = first + 4 * (i + 1);
  arena::word(first + 4 * (count - 1)) = 0;
  nf->free = first;
  nf->created = collector::state.stats.cycles;
  if (record.node_frame_tail == 0) {
    record.node_frame_head = record.node_frame_tail = record.current_node_frame = f;
  } else {
    node_frame(record.node_frame_tail)->next = f;
    nf->prev = record.node_frame_tail;
    record.node_frame_tail = f;
  }
  return f;
}

addr_t alloc_node() {
  addr_t f = record.current_node_frame;
  if (f == 0 || node_frame(f)->free == 0 || node_frame(f)->evacuated) {
    f = record.node_frame_head;
    while (f && (node_frame(f)->free == 0 || node_frame(f)->evacuated)) f = node_frame(f)->next;
    if (f == 0) f = new_node_frame(kNodesPerFrame);
    record.current_node_frame = f;
  }
  NodeFrame* nf = node_frame(f);
  const addr_t node = nf->free;
  nf->free = arena::word(node);
  arena::word(node) = 0;
  nf->used++;
  return node;
}

void free_node(addr_t frame, addr_t node) {
  NodeFrame* nf = node_frame(frame);
  arena::word(node) = nf->free;
  nf->free = node;
  nf->used--;
}

void free_node_frame(addr_t frame) {
  NodeFrame* nf = node_frame(frame);
  if (nf->prev) node_frame(nf->prev)->next = nf->next;
  else record.node_frame_head = nf->next;
  if (nf->next) node_frame(nf->next)->prev = nf->prev;
  else record.node_frame_tail = nf->prev;
  if (record.current_node_frame == frame) record.current_node_frame = record.node_frame_tail;
  free_frame(frame);
}

void free_empty_node_frames() {
  bool current_chosen = false;
  addr_t f = record.node_frame_head;
  while (f) {
    NodeFrame* nf = node_frame(f);
    const addr_t next = nf->next;
    if (nf->used == 0 || nf->evacuated) {
      free_node_frame(f);
    } else {
      if (!current_chosen && nf->used < nf->count) {
        record.current_node_frame = f;
        current_chosen = true;
      }
      nf->history = (nf->history << 1) | (nf->used == nf->last_used ? 1u : 0u);
      nf->last_used = nf->used;
    }
    f = next;
  }
}

// ---- series frames ----

addr_t new_series_frame() {
  const u32 data = record.next_frame_size;
  if (record.next_frame_size < record.max_frame_size) record.next_frame_size *= 2;
  const addr_t f = allocate_frame(kFrameHeaderBytes + data);
  frames_made += data;
  SeriesFrame* sf = series_frame(f);
  sf->size = kFrameHeaderBytes + data;
  sf->heap = first_buffer(f);
  sf->end = f + kFrameHeaderBytes + data;
  sf->next = sf->prev = 0;
  addr_t head = record.series_frame_head;
  if (head == 0 || f < head) {
    sf->next = head;
    if (head) series_frame(head)->prev = f;
    else record.series_frame_tail = f;
    record.series_frame_head = f;
    return f;
  }
  addr_t below = head;
  while (series_frame(below)->next && series_frame(below)->next < f) below = series_frame(below)->next;
  sf->prev = below;
  sf->next = series_frame(below)->next;
  series_frame(below)->next = f;
  if (sf->next) series_frame(sf->next)->prev = f;
  else record.series_frame_tail = f;
  return f;
}

void free_series_frame(addr_t frame) {
  SeriesFrame* sf = series_frame(frame);
  if (sf->prev) series_frame(sf->prev)->next = sf->next;
  else record.series_frame_head = sf->next;
  if (sf->next) series_frame(sf->next)->prev = sf->prev;
  else record.series_frame_tail = sf->prev;
  if (record.current_series_frame == frame) record.current_series_frame = record.series_frame_tail;
  free_frame(frame);
}

addr_t find_series_frame(u32 stride_bytes) {
  for (addr_t f = record.series_frame_head; f; f = series_frame(f)->next) {
    if (frame_has_room(f, stride_bytes)) return f;
  }
  return 0;
}

namespace {

// The first frame in address order with room for the request and at least kMinUsefulFree free:
// one worth making the current frame (a sliver of room further down does not hide it).
addr_t find_useful_frame(u32 stride_bytes) {
  return find_series_frame(std::max(stride_bytes, kMinUsefulFree));
}

// A frame for a request the current frame has no room for: a useful frame, after a collection
// when none is left and no frame has room at all (or the growth since the last collection calls
// for one), else a new frame.
addr_t frame_for(u32 bytes) {
  addr_t f = find_useful_frame(bytes);
  if (f == 0 && (find_series_frame(bytes) == 0 || series_collection_due())) {
    collector::collect();
    f = find_useful_frame(bytes);
  }
  if (f == 0) {
    if (bytes >= record.next_frame_size) record.next_frame_size = record.max_frame_size;
    f = new_series_frame();
  }
  return f;
}

}  // namespace

// ---- buffers ----

addr_t alloc_series_buffer(i32 count, i32 unit, i32 offset) {
  ZEL_ASSERT(!collector::state.collecting);
  if (collector::state.stress) collector::collect();
  const i32 size = rounded_size(count, unit);
  const u32 bytes = stride(size);
  if (footprint(size) >= record.max_frame_size) {
    if (big_collection_due(bytes)) collector::collect();
    big_allocated += bytes;
    const addr_t b = alloc_big(bytes);
    init_header(b, size, unit, offset, series_flag::big);
    return b;
  }
  addr_t f = record.current_series_frame;
  if (f == 0 || !frame_has_room(f, bytes)) {
    f = frame_for(bytes);
    record.current_series_frame = f;
  }
  const addr_t b = carve(f, bytes);
  init_header(b, size, unit, offset, 0);
  return b;
}

addr_t alloc_series(i32 count, i32 unit, i32 offset) {
  return link_node(alloc_series_buffer(count, unit, offset));
}

addr_t alloc_fixed_series(i32 count, i32 unit, i32 offset) {
  const i32 size = rounded_size(count, unit);
  // The frame starts 4 bytes into a page; 8 more put the header at 12 (mod 16). The first of
  // those words links the frame into the list of fixed frames.
  const addr_t f = allocate_frame(8 + sizeof(SeriesBuffer) + static_cast<u32>(size));
  arena::word(f) = record.fixed_frame_head;
  record.fixed_frame_head = f;
  const addr_t b = f + 8;
  init_header(b, size, unit, offset, series_flag::fixed);
  return link_node(b);
}

addr_t alloc_cells(i32 count) { return alloc_series(count, 16, 0); }

addr_t alloc_unset_cells(i32 count) {
  const addr_t node = alloc_cells(count);
  const addr_t b = buffer_of(node);
  u32* w = arena::as<u32>(data_start(b));
  const i32 cells = buffer(b)->size / 16;
  for (i32 i = 0; i < cells; ++i) {
    w[4 * i] = 2;  // unset!
    w[4 * i + 1] = w[4 * i + 2] = w[4 * i + 3] = 0;
  }
  return node;
}

addr_t alloc_bytes(i32 count) { return alloc_series(count == 0 ? 16 : count, 1, 0); }

addr_t alloc_codepoints(i32 count, i32 unit) {
  return alloc_series(count == 0 ? 16 / unit : count, unit, 0);
}

addr_t alloc_bytes_filled(i32 count, u8 byte) {
  const addr_t node = alloc_bytes(count);
  const addr_t b = buffer_of(node);
  fill(data_start(b), data_end(b), byte);
  return node;
}

void set_series_flags(addr_t node, u32 bits) { series_of(node)->flags |= bits; }

i32 grown_size(i32 size, i64 needed) {
  if (needed > kMaxSeriesBytes) fire_internal(internal_error::no_memory);
  const i64 doubled = std::min<i64>(2 * static_cast<i64>(size), kMaxSeriesBytes);
  return static_cast<i32>(std::max(doubled, needed));
}

namespace {

// Flags that tell where a buffer lies and that a new buffer taking over another's contents (a
// larger one, a copy) does not inherit: it has its own placement, and a fixed buffer's
// replacement is an ordinary buffer, which compaction moves.
constexpr u32 kPlacementFlags = series_flag::big | series_flag::fixed;

// Replaces buffer `b` by a new one of `new_size` bytes (0: twice the size), contents not
// copied. Returns the new buffer and sets `old` to where the old one lies after the allocation,
// which may have run the collector and moved it.
addr_t expand(addr_t b, i32 new_size, addr_t& old) {
  const u32 unit = unit_of(buffer(b));
  const i32 size = buffer(b)->size;
  const i64 wanted = new_size == 0 ? grown_size(size, i64{size} + unit) : new_size;
  if (wanted < 1 || wanted > kMaxSeriesBytes) fire_internal(internal_error::no_memory);
  addr_t node = buffer(b)->node;
  const NodeRoot keep(node);
  const addr_t n = alloc_series_buffer(static_cast<i32>(wanted / unit), static_cast<i32>(unit), 0);
  old = buffer_of(node);
  SeriesBuffer* from = buffer(old);
  SeriesBuffer* to = buffer(n);
  arena::word(node) = n;
  to->flags = (from->flags & ~kPlacementFlags) | (to->flags & series_flag::big);
  to->node = node;
  to->tail = to->offset + (from->tail - from->offset);
  from->node = 0;
  from->flags &= ~series_flag::in_use;
  return n;
}

// Copies the old buffer's data from its head to the end of its data area.
void copy_data(addr_t from, addr_t to) {
  const u32 bytes = data_end(from) - buffer(from)->offset;
  std::memcpy(arena::at(buffer(to)->offset), arena::at(buffer(from)->offset), bytes);
}

}  // namespace

addr_t expand_series(addr_t b, i32 new_size) {
  addr_t old;
  return expand(b, new_size, old);
}

addr_t expand_series_copy(addr_t b, i32 new_size) {
  addr_t old;
  const addr_t n = expand(b, new_size, old);
  copy_data(old, n);
  return n;
}

addr_t expand_series_filled(addr_t b, i32 new_size, u8 byte) {
  addr_t old;
  const addr_t n = expand(b, new_size, old);
  copy_data(old, n);
  const u32 old_size = static_cast<u32>(buffer(old)->size);
  fill(buffer(n)->offset + old_size, data_end(n), byte);
  return n;
}

addr_t copy_series(addr_t b) {
  addr_t source_node = buffer(b)->node;
  const NodeRoot keep(source_node);
  const i32 size = buffer(b)->size;
  const addr_t node = alloc_bytes(size == 0 ? 16 : size);
  b = buffer_of(source_node);
  const addr_t c = buffer_of(node);
  SeriesBuffer* from = buffer(b);
  SeriesBuffer* to = buffer(c);
  to->flags = (from->flags & ~kPlacementFlags) | (to->flags & series_flag::big);
  to->tail = to->offset + (from->tail - from->offset);
  if (size) copy_data(b, c);
  return node;
}

// ---- big frames ----

addr_t alloc_big(u32 footprint_bytes) {
  const addr_t f = allocate_frame(kFrameHeaderBytes + footprint_bytes);
  BigFrame* bf = arena::as<BigFrame>(f);
  bf->next = 0;
  bf->link = 0;
  bf->footprint = footprint_bytes;
  if (record.big_frame_head == 0) {
    record.big_frame_head = f;
  } else {
    addr_t last = record.big_frame_head;
    while (arena::as<BigFrame>(last)->next) last = arena::as<BigFrame>(last)->next;
    arena::as<BigFrame>(last)->next = f;
  }
  return f + kFrameHeaderBytes;
}

void free_big(addr_t b) {
  const addr_t f = b - kFrameHeaderBytes;
  const addr_t next = arena::as<BigFrame>(f)->next;
  if (record.big_frame_head == f) {
    record.big_frame_head = next;
  } else {
    addr_t prev = record.big_frame_head;
    while (prev && arena::as<BigFrame>(prev)->next != f) prev = arena::as<BigFrame>(prev)->next;
    if (prev) arena::as<BigFrame>(prev)->next = next;
  }
  free_frame(f);
}

void sweep_big_frames() {
  addr_t f = record.big_frame_head;
  while (f) {
    const addr_t next = arena::as<BigFrame>(f)->next;
    SeriesBuffer* s = buffer(f + kFrameHeaderBytes);
    if (!collector::marked_q(s->node)) {
      release_node(s->node);
      free_big(f + kFrameHeaderBytes);
    }
    f = next;
  }
}

void count_survivors() {
  big_allocated = big_survived = 0;
  frames_made = series_survived = 0;
  for (addr_t f = record.series_frame_head; f; f = series_frame(f)->next) {
    series_survived += series_frame(f)->heap - first_buffer(f);
  }
  for (addr_t f = record.big_frame_head; f; f = arena::as<BigFrame>(f)->next) {
    big_survived += arena::as<BigFrame>(f)->footprint;
  }
}

// ---- the end of the memory manager ----

void free_all_frames() {
  for (addr_t f = record.node_frame_head; f;) {
    const addr_t next = node_frame(f)->next;
    free_frame(f);
    f = next;
  }
  for (addr_t f = record.series_frame_head; f;) {
    const addr_t next = series_frame(f)->next;
    free_frame(f);
    f = next;
  }
  for (addr_t f = record.big_frame_head; f;) {
    const addr_t next = arena::as<BigFrame>(f)->next;
    free_frame(f);
    f = next;
  }
  for (addr_t f = record.fixed_frame_head; f;) {
    const addr_t next = arena::word(f);
    free_frame(f);
    f = next;
  }
  record.node_frame_head = record.node_frame_tail = record.current_node_frame = 0;
  record.series_frame_head = record.series_frame_tail = record.current_series_frame = 0;
  record.big_frame_head = record.fixed_frame_head = 0;
  record.next_frame_size = record.base_frame_size;
  count_survivors();
  release_list().clear();
}

// ---- node release ----

void release_node(addr_t node) {
  if (node == 0) return;
  if (static_cast<i32>(release_list().size()) >= kReleaseListSize) flush_released_nodes();
  release_list().push_back(node);
}

void flush_released_nodes() {
  auto& list = release_list();
  sort_addresses(list);
  std::vector<addr_t> frames;
  for (addr_t f = record.node_frame_head; f; f = node_frame(f)->next) frames.push_back(f);
  std::sort(frames.begin(), frames.end());
  // Freeing in descending address order leaves each frame's free list ascending; the frames are
  // walked down alongside, so `frame` is always the highest one at or below the node.
  auto frame = frames.rbegin();
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    const addr_t node = *it;
    while (frame != frames.rend() && *frame > node) ++frame;
    if (frame == frames.rend()) break;
    const addr_t f = *frame;
    if (node >= first_node(f) && node < first_node(f) + 4 * node_frame(f)->count) {
      free_node(f, node);
    }
  }
  list.clear();
}

i32 probe::released_count() { return static_cast<i32>(release_list().size()); }

}  // namespace zel::memory
