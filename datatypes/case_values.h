// The value side of case changes: the body of the natives `uppercase` and `lowercase`. It checks
// the /part argument (a count, or a position in the same series, else `invalid-refine-arg` with
// the refinement /part), changes the codepoints through the runtime's case folding (which widens
// the buffer when a counterpart needs it) and reports the change to the series' owner.
#pragma once
#include "runtime/cell.h"

namespace zel::case_values {

// args[0] is a char! or an any-string value, changed in place; part is -1 without /part, else
// the index in args of its argument. Answers args[0].
Cell* change(Cell* args, i32 part, bool upper);

}  // namespace zel::case_values
