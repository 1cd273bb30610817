// Arena reservation and page-run allocation.
//
// The arena is 4 GiB of address space reserved without access. Regions are runs of pages
// handed out first-fit in address order (low addresses first, which keeps the heap compact);
// free runs are kept coalesced in an ordered map. The first and last pages are never handed
// out: address 0 stays null and no region ends at 2^32.
#include "platform/virtual_memory.h"
#include "platform/virtual_memory_probe.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>

namespace zel {

u8* arena::base = nullptr;

namespace {

constexpr u64 kArenaBytes = u64{1} << 32;

u64 page_size() {
  static const u64 size = static_cast<u64>(sysconf(_SC_PAGESIZE));
  return size;
}

// Free runs of pages: start address -> length in bytes.
std::map<u64, u64>& free_runs() {
  static std::map<u64, u64> runs;
  return runs;
}

u64 committed = 0;

u64 round_to_pages(u64 size) {
  const u64 page = page_size();
  return (size + page - 1) / page * page;
}

}  // namespace

void arena::reserve() {
  if (base) return;
  void* region = mmap(nullptr, kArenaBytes, PROT_NONE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (region == MAP_FAILED) {
    std::fputs("*** cannot reserve the memory arena\n", stderr);
    std::exit(1);
  }
  base = static_cast<u8*>(region);
  free_runs().emplace(page_size(), kArenaBytes - 2 * page_size());
}

addr_t platform::allocate_virtual(u32 size) {
  arena::reserve();
  const u64 bytes = round_to_pages(size == 0 ? 1 : size);
  auto& runs = free_runs();
  for (auto it = runs.begin(); it != runs.end(); ++it) {
    if (it->second < bytes) continue;
    const u64 start = it->first;
    const u64 rest = it->second - bytes;
    runs.erase(it);
    if (rest) runs.emplace(start + bytes, rest);
    if (mprotect(arena::base + start, bytes, PROT_READ | PROT_WRITE) != 0) {
      runs.emplace(start, bytes);
      throw VirtualMemoryError{kThrowAllocFailed};
    }
    committed += bytes;
    return static_cast<addr_t>(start);
  }
  throw VirtualMemoryError{kThrowAllocFailed};
}

void platform::free_virtual(addr_t region, u32 size) {
  const u64 bytes = round_to_pages(size == 0 ? 1 : size);
  u8* p = arena::base + region;
  if (region == 0 || madvise(p, bytes, MADV_DONTNEED) != 0 ||
      mprotect(p, bytes, PROT_NONE) != 0) {
    throw VirtualMemoryError{kThrowFreeFailed};
  }
  committed -= bytes;
  auto& runs = free_runs();
  u64 start = region, length = bytes;
  auto next = runs.lower_bound(start);
  if (next != runs.end() && start + length == next->first) {
    length += next->second;
    next = runs.erase(next);
  }
  if (next != runs.begin()) {
    auto prev = std::prev(next);
    if (prev->first + prev->second == start) {
      start = prev->first;
      length += prev->second;
      runs.erase(prev);
    }
  }
  runs.emplace(start, length);
}

u64 platform::probe::committed_bytes() { return committed; }

}  // namespace zel
