// The interpreter calls of PARSE: unavailable until the interpreter is linked in (see header).
#include "evaluator/parse_interpreter.h"

#include "runtime/fire.h"

namespace zel::parse::interpreter_calls {

Cell* eval_block(const Cell*) { fire(ErrorCategory::internal, internal_error::not_done); }

Cell* call_function(const Cell*) { fire(ErrorCategory::internal, internal_error::not_done); }

i32 count_locals(const Cell*) { fire(ErrorCategory::internal, internal_error::not_done); }

}  // namespace zel::parse::interpreter_calls
