// Arena reservation and page-run allocation.
//
// The arena is 4 GiB of address space reserved without access. Regions are runs of pages
// handed out first-fit in address order (low addresses first, which keeps the heap compact);
// free runs are kept coalesced in an ordered map. The first and last pages are never handed
// out: address 0 stays null and no region ends at 2^32.
//
// Released regions up to kRetainedLimit bytes in all stay committed in a second map of runs and
// are handed out again first, zeroed: a collection frees the frames the next cycle refills, and
// decommitting them costs every page a fault and a protection change when it is touched again,
// which outweighs zeroing a page many times over. Only regions beyond the limit are decommitted
// and made inaccessible.
//
// A newly committed region of frame size is populated at once: the heap fills its frames from
// the start, and one system call that maps every page costs much less than a fault on the first
// touch of each (start-up alone touched some 700 pages so). Larger regions, those of big
// buffers, are not populated (room reserved for growth may never be written); they start on a
// huge-page boundary and are marked for huge pages, so that writing one (a file read into its
// buffer) faults once per 2 MiB instead of once per page. Under a hypervisor that shadows the
// page tables a fault costs tens of microseconds, and a 6 MB buffer took some 1500 of them.
#include "platform/virtual_memory.h"
#include "platform/virtual_memory_probe.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace zel {

u8* arena::base = nullptr;

namespace {

constexpr u64 kArenaBytes = u64{1} << 32;
// The largest region populated when committed: the largest series frame (2 MiB of buffers) with
// its header; big buffers get regions above it.
constexpr u64 kPopulateLimit = (u64{2} << 20) + (u64{64} << 10);
// The huge-page size the regions above kPopulateLimit are aligned to.
constexpr u64 kHugePage = u64{2} << 20;

u64 page_size() {
  static const u64 size = static_cast<u64>(sysconf(_SC_PAGESIZE));
  return size;
}

// Free runs of pages: start address -> length in bytes.
std::map<u64, u64>& free_runs() {
  static std::map<u64, u64> runs;
  return runs;
}

// Released runs kept committed: start address -> length in bytes.
std::map<u64, u64>& retained_runs() {
  static std::map<u64, u64> runs;
  return runs;
}

u64 committed = 0;
u64 retained = 0;
bool retaining = true;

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

namespace {

// Adds a run, merged with the runs it touches.
void insert_run(std::map<u64, u64>& runs, u64 start, u64 length) {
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

// Takes `bytes` starting at a multiple of `align` (a power of two) from the lowest run that
// holds them; the pieces of the run before and after stay in the map. Answers the start, or 0
// when no run does.
u64 take_first_fit(std::map<u64, u64>& runs, u64 bytes, u64 align) {
  for (auto it = runs.begin(); it != runs.end(); ++it) {
    const u64 run = it->first;
    const u64 start = (run + align - 1) & ~(align - 1);
    const u64 end = run + it->second;
    if (start + bytes > end) continue;
    runs.erase(it);
    if (start > run) runs.emplace(run, start - run);
    if (end > start + bytes) runs.emplace(start + bytes, end - start - bytes);
    return start;
  }
  return 0;
}

// Gives the pages of a region back and makes them inaccessible, then adds it to the free runs.
bool decommit(u64 start, u64 bytes) {
  u8* p = arena::base + start;
  if (madvise(p, bytes, MADV_DONTNEED) != 0 || mprotect(p, bytes, PROT_NONE) != 0) return false;
  insert_run(free_runs(), start, bytes);
  return true;
}

}  // namespace

addr_t platform::allocate_virtual(u32 size) {
  arena::reserve();
  const u64 bytes = round_to_pages(size == 0 ? 1 : size);
  if (const u64 start = take_first_fit(retained_runs(), bytes, page_size())) {
    retained -= bytes;
    std::memset(arena::base + start, 0, bytes);
    committed += bytes;
    return static_cast<addr_t>(start);
  }
  const bool small = bytes <= kPopulateLimit;
  const u64 start = take_first_fit(free_runs(), bytes, small ? page_size() : kHugePage);
  if (start == 0) throw VirtualMemoryError{kThrowAllocFailed};
  if (mprotect(arena::base + start, bytes, PROT_READ | PROT_WRITE) != 0) {
    insert_run(free_runs(), start, bytes);
    throw VirtualMemoryError{kThrowAllocFailed};
  }
  // Only hints: a kernel without them leaves the pages to fault in one by one.
  madvise(arena::base + start, bytes, small ? MADV_POPULATE_WRITE : MADV_HUGEPAGE);
  committed += bytes;
  return static_cast<addr_t>(start);
}

void platform::free_virtual(addr_t region, u32 size) {
  const u64 bytes = round_to_pages(size == 0 ? 1 : size);
  if (region == 0) throw VirtualMemoryError{kThrowFreeFailed};
  committed -= bytes;
  if (retaining && retained + bytes <= kRetainedLimit) {
    retained += bytes;
    insert_run(retained_runs(), region, bytes);
    return;
  }
  if (!decommit(region, bytes)) {
    committed += bytes;
    throw VirtualMemoryError{kThrowFreeFailed};
  }
}

u8* platform::allocate_populated(u64 bytes) {
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  madvise(p, bytes, MADV_POPULATE_WRITE);  // a hint: without it the pages fault in one by one
  return static_cast<u8*>(p);
}

void platform::retain_released(bool on) {
  retaining = on;
  if (on) return;
  auto& runs = retained_runs();
  while (!runs.empty()) {
    const auto [start, length] = *runs.begin();
    runs.erase(runs.begin());
    retained -= length;
    if (!decommit(start, length)) throw VirtualMemoryError{kThrowFreeFailed};
  }
}

u64 platform::probe::committed_bytes() { return committed; }
u64 platform::probe::retained_bytes() { return retained; }

}  // namespace zel
