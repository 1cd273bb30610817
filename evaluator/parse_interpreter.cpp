// PARSE's calls into the interpreter.
#include "evaluator/parse_interpreter.h"

#include "evaluator/callbacks.h"
#include "runtime/stack.h"

namespace zel::parse::interpreter_calls {

namespace {
// The callback kind handed to callbacks::call_cells with every PARSE callback, the kind 2 that the
// header gives to PARSE.
constexpr u32 kParseCallback = 2;
}  // namespace

// Hands the function and its `count` argument cells to call_cells with a fixed label and the PARSE
// callback kind, and answers what that call answers.
Cell call_callback(const Cell* function, const Cell* args, i32 count) {
  return callbacks::call_cells(function, "<parse-callback>", args, count, kParseCallback);
}

}  // namespace zel::parse::interpreter_calls
