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

// The value of the expression at `pos` of the block `code` (up to `end`) when the walker's
// result needs no call: a value that evaluates to itself, a lit-word (its word) or a word holding
// a plain value, followed by nothing but in-place integer steps (`i % 10`). Answers the position
// after the expression, or -1, having written nothing to keep, for any other expression and
// while the tracer hears events. Never raises, allocates or runs code.
i32 quick_value(const Cell* code, i32 pos, i32 end, Cell* value);

// Composes the block into `out` (a stack cell, null for a new block); the result goes to the
// current frame's arguments[0].
void compose_block(const Cell* value, bool deep, bool only, Cell* out);

}  // namespace zel::natives::reducing
