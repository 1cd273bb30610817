// PARSE's calls into the interpreter.
#include "evaluator/parse_interpreter.h"

#include "evaluator/callbacks.h"
#include "evaluator/interpreter.h"
#include "runtime/stack.h"

namespace zel::parse::interpreter_calls {

namespace {
constexpr u32 kParseCallback = 2;
}  // namespace

Cell eval_block(const Cell* code) {
  const Cell name = Cell{TYPE_WORD, 0, stack::record.roles.body, kNoWordIndex};
  return interpreter::eval_for_native(code, &name);
}

Cell call_callback(const Cell* function, const Cell* args, i32 count) {
  return callbacks::call_cells(function, "<parse-callback>", args, count, kParseCallback);
}

}  // namespace zel::parse::interpreter_calls
