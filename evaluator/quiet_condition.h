// The conditions case takes without the walker: those whose evaluation could neither raise, run
// code nor be seen, so that their value alone is what the walker would leave. A datatype
// predicate call the case block's plan decoded is taken from its op (planned_condition); any
// other condition is read from the live cells (quiet_condition: a plan made before a predicate's
// first call holds its word as a plain value), and every check that fails leaves the condition
// to the walker.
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

// The conditions from `pos` on that the plan `p` of the block `code` (`end` at most its live
// tail) decoded as datatype predicate calls, taken in turn while they are false (each skipping
// its branch, as case does): the position of the first condition not taken, or of the branch of
// the first true one (*hit then set). Each is taken as planned_predicate takes it, with no
// operator after its argument and its branch before `end`; a condition whose argument cell is
// the one before it takes that value again, nothing having run in between. Nothing here
// allocates. No trace run is active and the caller has checked quiet_room_q.
[[gnu::always_inline]] inline i32 quiet_predicates(plan::Plan& p, const Cell* code, i32 pos,
                                                   i32 end, bool* hit) {
  const Cell* cells = cells_of(code);
  const Cell* seen = nullptr;  // the argument cell of the condition before, and its type
  u32 seen_type = 0;
  while (pos < end) {
    const plan::Op* op = plan::op_at(p, pos);
    if (op == nullptr || op->kind != plan::PREDICATE || pos + 2 >= end) return pos;
    const Cell* first = cells + pos;
    if (type_of(first) != TYPE_WORD || type_of(first + 2) == TYPE_WORD) return pos;
    const Cell* fn = direct_value(first);
    if (fn == nullptr || !plan::same_cell(fn, &op->callee)) return pos;
    u32 type = seen_type;
    if (seen == nullptr || !plan::same_cell(seen, first + 1)) {
      const Cell* argument = lone_value(first + 1);
      if (argument == nullptr) return pos;
      seen = first + 1;
      type = seen_type = type_of(argument);
    }
    if (!typeset::has_q(&p.typesets[op->typesets], type)) return pos;
    const bool yes = type == op->pure;
    if (plan::check_mode) {
      plan::check_call(p, *op, first);
      const Cell value = yes ? constants::true_value : constants::false_value;
      plan::check_value(code, pos, 2, &value);
      cells = cells_of(code);  // the walker's lock step may have moved the block
      seen = nullptr;
    }
    if (yes) {
      *hit = true;
      return pos + 2;
    }
    pos += 3;
  }
  return pos;
}

}  // namespace zel::interpreter
