// The calls PARSE makes into the interpreter, kept in this one place: evaluating the code of a
// paren, and calling the /trace function back.
#pragma once
#include "evaluator/interpreter.h"
#include "runtime/cell.h"
#include "runtime/stack.h"

namespace zel::parse::interpreter_calls {

// Evaluates the paren's code in a frame of its own; answers a copy of the result. A break,
// continue, return or exit leaves PARSE as a throw (interpreter::pass_exit).
inline Cell eval_block(const Cell* code) {
  const Cell name{TYPE_WORD, 0, stack::record.roles.body, kNoWordIndex};
  return interpreter::eval_for_native(code, &name);
}
// Calls the function with the `count` arguments as a callback of kind 2 (parse), in a frame of
// its own laid out as a direct call lays it (refinement slots, then locals); answers a copy of
// its result.
Cell call_callback(const Cell* function, const Cell* args, i32 count);

}  // namespace zel::parse::interpreter_calls
