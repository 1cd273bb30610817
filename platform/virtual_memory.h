// Virtual memory for the memory manager's frames: page-granular regions carved from the arena,
// committed read-write when handed out. Released regions up to kRetainedLimit bytes stay
// committed for reuse (a collector frees the frames its next cycle refills); the rest are
// decommitted and made inaccessible, so a stale address into them faults instead of reading
// freed data. Nothing is ever mapped executable.
#pragma once
#include "runtime/arena.h"

namespace zel::platform {

// Thrown when a region cannot be obtained or released (the memory manager turns it into the
// internal errors no-memory and wrong-mem).
struct VirtualMemoryError {
  u32 code;  // 0x7FFFFFF7 reserving failed, 0x7FFFFFF6 releasing failed
};
inline constexpr u32 kThrowAllocFailed = 0x7FFFFFF7;
inline constexpr u32 kThrowFreeFailed = 0x7FFFFFF6;

// Bytes of released regions kept committed at most.
inline constexpr u64 kRetainedLimit = u64{64} << 20;

// A committed, zero-filled region of at least `size` bytes (rounded up to whole pages).
addr_t allocate_virtual(u32 size);
// Releases a region returned by allocate_virtual, of the same size.
void free_virtual(addr_t region, u32 size);
// Whether released regions are kept committed for reuse (the default). Turned off, the regions
// kept so far are decommitted too and every later release decommits at once, so that a read
// through any stale address faults: the collector's stress mode runs so.
void retain_released(bool on);

// Committed, zero-filled memory of `bytes` outside the arena, for side tables kept as long as the
// process: populated at once, by one system call rather than a fault on the first touch of each
// page. Null when there is none to be had.
u8* allocate_populated(u64 bytes);

}  // namespace zel::platform
