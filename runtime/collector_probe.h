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
// The heap size from which a cycle marks on two threads (with the large-heap machinery, on a
// machine of two cores or more); 0 marks every large-heap drain on two threads from its first
// range, so that tests run that path on small heaps.
void set_parallel_from(u32 bytes);
u32 parallel_from();
// Drains that engaged the marking worker since the process started.
u32 engagements();

}  // namespace zel::collector::probe
