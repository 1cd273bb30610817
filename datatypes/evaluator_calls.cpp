// The evaluator calls' entries before the evaluator fills them.
#include "datatypes/evaluator_calls.h"

#include "runtime/fire.h"

namespace zel::evaluator_calls {

namespace {

// Marked [[noreturn]], so the lambdas below that return Cell need no return statement after
// calling it.
[[noreturn]] void no_evaluator() { fire(ErrorCategory::internal, internal_error::not_done); }

// Entries follow the order of Table's fields: call, call_cells, eval_for_native, current_code,
// error_raised, spec_layout, return_entry_q.
constexpr Table kWithoutEvaluator = {
    [](const Cell*, const char*, std::initializer_list<const Cell*>, u32) -> Cell {
      no_evaluator();
    },
    [](const Cell*, const char*, const Cell*, i32, u32) -> Cell { no_evaluator(); },
    [](const Cell*, const Cell*) -> Cell { no_evaluator(); },
    []() {
      return Cell{TYPE_UNSET, 0, 0, 0};
    },
    [](const Cell*) {},
    [](const Cell*) -> Cell* { no_evaluator(); },
    [](const Cell*) -> bool { no_evaluator(); },
};

}  // namespace

// Starts as the placeholder table; the evaluator overwrites it at start-up.
Table table = kWithoutEvaluator;

}  // namespace zel::evaluator_calls
