// The conditions case takes without the walker: those whose evaluation could neither raise, run
// code nor be seen, so that their value alone is what the walker would leave. They are read from
// the live cells (no plan: a plan made before a predicate's first call would hold its word as a
// plain value), and every check that fails leaves the condition to the walker.
#pragma once
#include <algorithm>

#include "datatypes/constants.h"
#include "datatypes/function.h"
#include "datatypes/typeset.h"
#include "evaluator/block_plan.h"
#include "evaluator/block_run.h"
#include "evaluator/code_access.h"
#include "evaluator/infix_fast.h"
#include "evaluator/native_depth.h"
#include "evaluator/routine_code.h"
#include "evaluator/spec_layout.h"
#include "evaluator/trace_events.h"
#include "runtime/stack.h"

namespace zel::interpreter {

// A datatype predicate routine `fn` (`integer?`, the value of the condition's first word) called
// on a lone value (`integer? value`) at `pos` + 1: its answer in *answer and the position after
// the argument, or -1. Its spec layout must be built (the first call builds it) and accept the
// value, as the call would check. Unlike lone_argument (block_run.h) nothing after the argument
// is looked at: quiet_condition looks there once for both of its shapes.
[[gnu::always_inline]] inline i32 quiet_predicate(const Cell* code, const Cell* fn, i32 pos,
                                                  i32 end, Cell* answer) {
  if (type_of(fn) != TYPE_ROUTINE || pos + 1 >= end) return -1;
  const i32 type =
      routines::predicate_datatype_at(static_cast<i32>(more_cell(fn, function::CODE)->data2));
  if (type < 0) return -1;
  const Cell* layout = more_cell(fn, 1);
  if (type_of(layout) != TYPE_BLOCK || !plan_direct_q(layout->data3) ||
      plan_arity(layout->data3) != 1) {
    return -1;
  }
  const Cell* value = lone_value(cell_at(code, pos + 1));
  if (value == nullptr || !typeset::has_q(cells_of(layout), type_of(value))) return -1;
  *answer =
      type_of(value) == static_cast<u32>(type) ? constants::true_value : constants::false_value;
  return pos + 2;
}

// Whether the quiet conditions below may be taken here: not near either stack's end or the
// native depth limit, where the walker's call of a predicate would raise the overflow. A native
// asks once: its conditions all run at the same depth.
[[gnu::always_inline]] inline bool quiet_room_q() { return stack::room_q(1, 2) && native_room_q(); }

// The condition at `pos` of `code` (before `end`) when it is a value that evaluates to itself, a
// word holding a plain value, or a datatype predicate on one of those, with no operator after
// it: its value in *value and the position after it. -1, having done nothing, for any other
// expression and while a trace run is active. The caller has checked quiet_room_q.
[[gnu::always_inline]] inline i32 quiet_condition(const Cell* code, i32 pos, i32 end, Cell* value) {
  if (trace::state.trace) return -1;
  end = std::min(end, tail_index(code));
  if (pos >= end) return -1;
  const Cell* first = cell_at(code, pos);
  i32 after = -1;
  if (type_of(first) == TYPE_WORD) {  // a word's value is looked up once for both shapes
    const Cell* v = direct_value(first);
    if (v == nullptr) return -1;
    if (plain_of(v) != nullptr) {
      *value = *v;
      after = pos + 1;
    } else {
      after = quiet_predicate(code, v, pos, end, value);
    }
  } else if (inert_q(type_of(first))) {
    *value = *first;
    after = pos + 1;
  }
  if (after < 0 || (after < end && infix_op(code, after) != nullptr)) return -1;
  if (plan::check_mode) plan::check_value(code, pos, after - pos, value);
  return after;
}

}  // namespace zel::interpreter
