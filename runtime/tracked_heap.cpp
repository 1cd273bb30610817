// Tracked heap blocks: header in front, one list, linear search on free (the list is short:
// few, long-lived tables).
#include "runtime/tracked_heap.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "runtime/runtime_errors.h"

namespace zel::runtime {

namespace {

// BlockHeader is aligned to 16, so the header size is a multiple of 16 and the body keeps malloc's
// alignment to 16.
constexpr std::size_t kHeader = sizeof(BlockHeader);
constexpr i32 kOutOfMemory = 94;

TrackedList list;

BlockHeader* header_of(void* block) {
  return reinterpret_cast<BlockHeader*>(static_cast<u8*>(block) - kHeader);
}
void* body_of(BlockHeader* h) { return reinterpret_cast<u8*>(h) + kHeader; }

[[noreturn]] void out_of_memory(const void* caller) {
  error(kOutOfMemory, reinterpret_cast<std::uintptr_t>(caller));
}

std::size_t gross(std::size_t size, const void* caller) {
  // Refuses sizes for which adding the header would wrap around.
  if (size > SIZE_MAX - kHeader) out_of_memory(caller);
  return size + kHeader;
}

// New blocks go at the end of the list, keeping allocation order.
void* link_new(BlockHeader* h, std::size_t size) {
  h->size = size;
  h->next = nullptr;
  h->previous = list.last;
  if (list.last == nullptr) {
    list.first = h;
  } else {
    list.last->next = h;
  }
  list.last = h;
  return body_of(h);
}

void unlink(BlockHeader* h) {
  if (h->previous == nullptr) list.first = h->next; else h->previous->next = h->next;
  if (h->next == nullptr) list.last = h->previous; else h->next->previous = h->previous;
}

// A linear walk of the whole list; a block counts as live only when its header is found on it.
bool on_list(const BlockHeader* h) {
  for (const BlockHeader* b = list.first; b != nullptr; b = b->next) {
    if (b == h) return true;
  }
  return false;
}

void* allocate_from(std::size_t size, const void* caller) {
  auto* h = static_cast<BlockHeader*>(std::malloc(gross(size, caller)));
  if (h == nullptr) out_of_memory(caller);
  return link_new(h, size);
}

}  // namespace

TrackedList& tracked_list() { return list; }

// The caller's return address goes into the out-of-memory report.
void* allocate(std::size_t size) { return allocate_from(size, __builtin_return_address(0)); }

void* allocate_zero(std::size_t size) {
  void* block = allocate_from(size, __builtin_return_address(0));
  // Only the caller's `size` bytes are zeroed; the header is set by link_new.
  std::memset(block, 0, size);
  return block;
}

void* resize(void* block, std::size_t size) {
  const void* caller = __builtin_return_address(0);
  if (block == nullptr) return allocate_from(size, caller);
  if (size == 0) {
    free(block);
    return nullptr;
  }
  BlockHeader* old = header_of(block);
  // A block that is not on the list is left untouched and answers null.
  if (!on_list(old)) return nullptr;
  // The neighbours are saved before realloc, which may free the old header; afterwards they are
  // pointed at the new address. The new header keeps its own links because realloc preserves the
  // contents.
  BlockHeader* const previous = old->previous;
  BlockHeader* const next = old->next;
  auto* h = static_cast<BlockHeader*>(std::realloc(old, gross(size, caller)));
  if (h == nullptr) out_of_memory(caller);
  h->size = size;
  if (next == nullptr) list.last = h; else next->previous = h;
  if (previous == nullptr) list.first = h; else previous->next = h;
  return body_of(h);
}

void free(void* block) {
  if (block == nullptr) return;
  BlockHeader* h = header_of(block);
  if (!on_list(h)) return;
  unlink(h);
  std::free(h);
}

// Blocks are freed without unlinking each one; `next` is read before the free, and the list is
// emptied at the end.
void free_all() {
  BlockHeader* h = list.first;
  while (h != nullptr) {
    BlockHeader* const next = h->next;
    std::free(h);
    h = next;
  }
  list.first = list.last = nullptr;
}

}  // namespace zel::runtime
