// What tests observe and set of the collector below the language. Nothing in the product calls
// these: they are the test interface of the module (see README, Conventions).
#pragma once
#include "runtime/arena.h"

namespace zel::collector::probe {

// The heap size (memory obtained for frames, in bytes) from which a cycle uses the large-heap
// machinery: marking's prefetch pipeline and compaction's prefetching walk. Applies at once, also
// to marking outside a cycle; 0 uses the machinery on every heap, so that tests run it on small
// ones.
void set_large_heap_from(u32 bytes);
u32 large_heap_from();
// The heap size from which a cycle marks on several threads (with the large-heap machinery,
// where the process may run on two cores or more); 0 marks every large-heap drain on several
// threads from its first range, so that tests run that path on small heaps.
void set_parallel_from(u32 bytes);
u32 parallel_from();
// The marking workers a drain engages, beside the collecting thread: as many as the cores allow
// (one fewer than the cores, at most a few), or `count` of them (1 to that most, also on one
// core, so that tests run those paths anywhere; 0: back to the cores' choice).
void set_marking_workers(int count);
int marking_workers();
// Drains that engaged the marking workers since the process started.
u32 engagements();

}  // namespace zel::collector::probe
