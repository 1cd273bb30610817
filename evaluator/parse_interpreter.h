// The two calls PARSE makes into the interpreter, kept in this one place: evaluating a block of
// code, and calling a function! whose arguments are already on the stack in an open frame.
//
// The interpreter is built separately; until it is linked in, both raise the internal error
// `not-done`, so paren rules, `if` and /trace report that they are unavailable instead of
// doing something else.
#pragma once
#include "runtime/cell.h"

namespace zel::parse::interpreter_calls {

// Evaluates the block's code (a paren! of the rules); leaves the result on the value stack top
// and answers it.
Cell* eval_block(const Cell* code);
// Calls the function in the current frame (arguments and locals pushed), callback kind 2.
// Answers the result cell.
Cell* call_function(const Cell* function);
// The count of `/local` words in the function's spec.
i32 count_locals(const Cell* function);

}  // namespace zel::parse::interpreter_calls
