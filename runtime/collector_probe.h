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

}  // namespace zel::collector::probe
