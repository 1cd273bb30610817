// The tracked heap's block list: links after allocate, free, resize, and the final sweep.
#include "runtime/tracked_heap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace zel {
namespace {

using runtime::BlockHeader;

// The caller's pointer lies right after its BlockHeader, so stepping back sizeof(BlockHeader)
// bytes gives the header.
BlockHeader* header(void* p) { return reinterpret_cast<BlockHeader*>(static_cast<u8*>(p) - sizeof(BlockHeader)); }

// The list from `from` to its end, each block's previous link checked on the way.
std::vector<BlockHeader*> walk_from(BlockHeader* from) {
  std::vector<BlockHeader*> blocks;
  for (BlockHeader* b = from; b != nullptr; b = b->next) {
    // Only links inside the walk are checked; the first block's previous link may point to blocks
    // from earlier tests.
    if (b->next != nullptr) {
      EXPECT_EQ(b->next->previous, b);
    }
    blocks.push_back(b);
  }
  return blocks;
}

TEST(TrackedHeap, FreeRelinksFirstMiddleAndLast) {
  void* a = runtime::allocate(10);
  void* b = runtime::allocate_zero(20);
  void* c = runtime::allocate(30);
  void* d = runtime::allocate(40);
  // Blocks are 16-byte aligned, and size records the size asked for.
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a) % 16, 0u);
  EXPECT_EQ(static_cast<u8*>(b)[19], 0);
  EXPECT_EQ(header(b)->size, 20u);
  EXPECT_EQ(walk_from(header(a)), (std::vector{header(a), header(b), header(c), header(d)}));

  // Frees the second, then the last (last moves back to c), then the first, after which c's
  // previous link is whatever preceded a.
  runtime::free(b);
  EXPECT_EQ(walk_from(header(a)), (std::vector{header(a), header(c), header(d)}));
  runtime::free(d);
  EXPECT_EQ(runtime::tracked_list().last, header(c));
  const BlockHeader* before_a = header(a)->previous;
  runtime::free(a);
  EXPECT_EQ(header(c)->previous, before_a);
  runtime::free(c);
}

TEST(TrackedHeap, ResizeKeepsThePlaceInTheList) {
  // Resizing null allocates a new block.
  void* a = runtime::resize(nullptr, 16);
  ASSERT_NE(a, nullptr);
  void* b = runtime::allocate(16);
  void* c = runtime::allocate(16);
  static_cast<u8*>(b)[15] = 0x5A;
  // Growing to 1 MiB keeps the first bytes and the block's place between a and c.
  b = runtime::resize(b, 1 << 20);
  EXPECT_EQ(static_cast<u8*>(b)[15], 0x5A);
  EXPECT_EQ(header(b)->size, 1u << 20);
  EXPECT_EQ(walk_from(header(a)), (std::vector{header(a), header(b), header(c)}));
  // Size 0 frees the block, answers null and unlinks it.
  EXPECT_EQ(runtime::resize(b, 0), nullptr);
  EXPECT_EQ(walk_from(header(a)), (std::vector{header(a), header(c)}));
  runtime::free(a);
  runtime::free(c);
}

TEST(TrackedHeap, ForeignPointersAreIgnored) {
  alignas(16) u8 outside[64] = {};
  void* a = runtime::allocate(8);
  const runtime::TrackedList before = runtime::tracked_list();
  // A pointer not from this heap, and null, leave first and last unchanged.
  runtime::free(outside + 32);
  runtime::free(nullptr);
  EXPECT_EQ(runtime::tracked_list().first, before.first);
  EXPECT_EQ(runtime::tracked_list().last, before.last);
  runtime::free(a);
  runtime::free(a);  // already freed: not on the list any more
  EXPECT_NE(runtime::tracked_list().last, header(a));
}

TEST(TrackedHeap, FreeAllEmptiesTheList) {
  // In a child process: the sweep frees blocks other code in this process still holds.
  EXPECT_EXIT(
      {
        runtime::allocate(100);
        runtime::resize(runtime::allocate(1), 5000);
        runtime::free_all();
        const bool empty = runtime::tracked_list().first == nullptr && runtime::tracked_list().last == nullptr;
        void* again = runtime::allocate(4);
        const bool single = runtime::tracked_list().first == header(again) &&
                            runtime::tracked_list().last == header(again);
        std::_Exit(empty && single ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace zel
