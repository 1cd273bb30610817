// Back-traces of errors: the words naming the calls that were open when an error was raised.
//
// An error records the frame-stack depth at the moment it was raised (its `stack` field). The
// frame records above the current top stay in the fixed frame buffer until new calls reuse
// them, so a back-trace taken right after the error unwound (by `try`, or before anything else
// is called) still reads them. A trace reads only the frames' types and symbols, never the
// contexts they name, so a frame whose context has gone since cannot mislead it.
//
// Level 1 lists the function calls; a level above 1 lists every named call (natives and
// actions too). Frames named `<...>` (compiled bodies, anonymous evaluations, callbacks) are
// never listed.
#pragma once
#include <vector>

#include "runtime/cell.h"

namespace zel::stack {

// The symbols of the listed frames from the bottom up to `end` frames (excluded).
std::vector<u32> traced_symbols(i32 level, i32 end);

// Appends the global word of each listed frame to the block.
void trace_words(i32 level, Cell* block, i32 end);

// Forms the listed words into the string, each followed by one space, lowering the budget by
// what was written; answers the remaining budget.
i32 trace_text(i32 level, i32 end, Cell* out, i32 budget);

}  // namespace zel::stack
