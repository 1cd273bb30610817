// Memory statistics: a walk over the memory manager's node, series and big frames and the
// tracked heap, made while collections are switched off so the frames stay where they are.
#pragma once
#include "runtime/cell.h"

namespace zel::memory_stats {

// Bytes in use: used node slots (4 bytes each), the used part of every series frame and the
// footprint of every big frame.
double in_use();

// Appends the detail to the block (a stack cell): [free used total] per node frame, per series
// frame, the big frames' footprints, the grand total and the tracked-heap total (integer!, or
// float! above 2147483647).
void detail(Cell* block);

}  // namespace zel::memory_stats
