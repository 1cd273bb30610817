// Shared state of the collector's steps (marking, evacuation, compaction), private to them.
#pragma once
#include "runtime/arena.h"

namespace zel::collector::detail {

// True from an evacuation that moved nodes to the end of the cycle: marking then forwards node
// slots through the buffers' back links.
extern bool nodes_moved;

// Clears the mark of every fixed buffer marked this cycle (no sweep visits them).
void unmark_fixed_buffers();

}  // namespace zel::collector::detail
