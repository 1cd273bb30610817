// Argument type checks against typesets (script error `expect-arg` naming the call, the
// argument's datatype and the argument's word), the argument word of the current call used in
// those reports, and the shared `bad-make-arg` raise.
#pragma once
#include "runtime/cell.h"

namespace zel::typeset {

// The argument cell, after checking its type bit in the typeset.
Cell* check_arg(const Cell* typeset, i32 position, Cell* argument);
// Checks the cell at arguments base + index; a negative index (an absent refinement's argument)
// checks nothing.
void check_arg_at(i32 index, const Cell* typeset, i32 position);
// Checks only when the refinement is in use (its logic payload is not 0).
Cell* check_refinement_arg(const Cell* refinement, const Cell* typeset, i32 position,
                           Cell* argument);
// Refuses an unset! argument.
Cell* check_arg_set(i32 position, Cell* argument);

}  // namespace zel::typeset

namespace zel::error {

// The word of the n-th (0-based) argument, refinement included, of the function the innermost
// call frame names; the word `<anon>` when the frame's word holds no function or the spec is
// shorter.
Cell get_call_argument(i32 n);
[[noreturn]] void fire_bad_make_arg(const Cell* type, const Cell* spec);

}  // namespace zel::error
