// The tracked heap: malloc-based blocks for the runtime's own C++-side tables. Every live block
// carries a header in front of it and sits on one doubly linked list in allocation order, so
// that `free_all` can release whatever is left when the process ends.
//
// Invariants: first/last are both null or both set; walking `next` from first reaches last;
// a block's `previous` is the block before it. Allocation failure is runtime error 94 and never
// returns null (only `resize` to 0 answers null).
#pragma once
#include <cstddef>

#include "runtime/arena.h"

namespace zel::runtime {

struct alignas(16) BlockHeader {
  BlockHeader* previous;
  BlockHeader* next;
  std::size_t size;  // bytes requested by the caller
};

struct TrackedList {
  BlockHeader* first = nullptr;
  BlockHeader* last = nullptr;
};

// The list of live blocks (the process record points at it).
TrackedList& tracked_list();

void* allocate(std::size_t size);
void* allocate_zero(std::size_t size);
// Null `block` allocates; size 0 frees and answers null; the block may move. A block that is
// not on the list is left alone and answers null.
void* resize(void* block, std::size_t size);
// A pointer this allocator did not hand out, or already freed, is ignored.
void free(void* block);
void free_all();

}  // namespace zel::runtime
