// Reducing and composing blocks, shared by the reduce and compose natives and by print.
#pragma once
#include "runtime/cell.h"

namespace zel::natives::reducing {

// Evaluates the block `value` one expression at a time and adds each result (its new-line
// marker cleared) to `out` (append mode when out is at its tail, else inserted at out's
// position), or to a new block when out is null. The current frame's arguments[0] becomes the
// new block at its head, or out at the first added value (append mode) or just past the added
// values (insert mode). `value` and `out` are stack cells. A pending exit ends the walk.
void reduce_block(const Cell* value, Cell* out);

// Composes the block into `out` (a stack cell, null for a new block); the result goes to the
// current frame's arguments[0].
void compose_block(const Cell* value, bool deep, bool only, Cell* out);

}  // namespace zel::natives::reducing
