// The calls PARSE makes into the interpreter, kept in this one place: evaluating the code of a
// paren, and calling the /trace function in a frame whose arguments are already pushed.
#pragma once
#include "runtime/cell.h"

namespace zel::parse::interpreter_calls {

// Evaluates the paren's code in a frame of its own; answers a copy of the result. A break,
// continue, return or exit leaves PARSE as a throw (interpreter::pass_exit).
Cell eval_block(const Cell* code);
// Calls the function in the current function frame (arguments and locals pushed), as a
// callback of kind 2 (parse); answers a copy of its result.
Cell call_function(const Cell* function, const Cell* name);
// The local slots of the function's spec: 0 without `/local`, else 1 + the local words.
i32 count_locals(const Cell* function);

}  // namespace zel::parse::interpreter_calls
