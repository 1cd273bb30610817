// Shared state of the collector's steps (marking, evacuation, compaction), private to them.
#pragma once
#include "runtime/arena.h"

namespace zel::collector::detail {

// True from an evacuation that moved nodes to the end of the cycle: marking then forwards node
// slots through the buffers' back links.
extern bool nodes_moved;

// True for a cycle over a heap larger than the caches (memory obtained for frames at the
// cycle's start of at least `large_heap_from` bytes): marking then overlaps its memory loads
// through its prefetch pipeline and compaction prefetches ahead of its walk. On a smaller heap
// the loads hit the caches and that machinery would only add instructions.
extern bool large_heap;
extern u32 large_heap_from;

// After an error escaped a cycle's marking: the collecting thread's marker drops the work left
// and leaves no drain running (the worker has left every drain already).
void abandon_marking();

}  // namespace zel::collector::detail
