// PARSE's calls into the interpreter.
#include "evaluator/parse_interpreter.h"

#include "datatypes/function.h"
#include "evaluator/interpreter.h"
#include "evaluator/stack.h"

namespace zel::parse::interpreter_calls {

namespace {
constexpr u32 kParseCallback = 2;
}  // namespace

Cell eval_block(const Cell* code) {
  const Cell name = Cell{TYPE_WORD, 0, stack::record.roles.body, 0xFFFFFFFF};
  return interpreter::eval_for_native(code, &name);
}

Cell call_function(const Cell* function, const Cell* name) {
  interpreter::call_function(function, function->data1, name, kParseCallback);
  return *stack::arguments();
}

i32 count_locals(const Cell* function) { return function::count_args(function->data2, 0, false); }

}  // namespace zel::parse::interpreter_calls
