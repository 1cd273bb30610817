// The conditions case takes without the walker: those whose evaluation could neither raise, run
// code nor be seen, so that their value alone is what the walker would leave. A run of
// conditions the case block's plan decoded as datatype predicate calls, integer steps or pure
// expressions is taken from their ops (quiet_conditions); any other condition is read from the
// live cells (quiet_condition: a plan made before a predicate's first call holds its word as a
// plain value), and every check that fails leaves the condition to the walker.
#pragma once
#include <algorithm>

#include "datatypes/constants.h"
#include "datatypes/function.h"
#include "datatypes/logic.h"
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

// A condition the plan `p` decoded as a datatype predicate call (a PREDICATE op `op` at `pos`, a
// branch cell after it that is no word): its answer for its lone argument when its word still
// holds the op's routine, the argument typeset being the op's (any word holding that routine
// calls it alike, so the word's cell needs no comparison with the op's copy). The argument is
// taken as *seen holds it (its cell, and the type of its value) when its cell is that one; else
// it is looked up and noted there. -1 when the walker must evaluate the condition.
struct SeenArgument {
  const Cell* cell = nullptr;
  u32 type = 0;
};
[[gnu::always_inline]] inline int planned_predicate(plan::Plan& p, const plan::Op& op,
                                                    const Cell* first, SeenArgument* seen) {
  if (type_of(first) != TYPE_WORD || type_of(first + 2) == TYPE_WORD) return -1;
  const Cell* fn = direct_value(first);
  if (fn == nullptr || !plan::same_cell(fn, &op.callee)) return -1;
  if (seen->cell == nullptr || !plan::same_cell(seen->cell, first + 1)) {
    const Cell* argument = lone_value(first + 1);
    if (argument == nullptr) return -1;
    *seen = SeenArgument{first + 1, type_of(argument)};
  }
  if (!typeset::has_q(&p.typesets[op.typesets], seen->type)) return -1;
  return seen->type == op.pure ? 1 : 0;
}

// A condition taken without the walker: the position of its branch (-1: not taken) and whether
// it is true.
struct QuietAnswer {
  i32 after;
  bool yes;
};

// A condition the plan `p` decoded as an integer step or a pure expression (a STEP or PURE op
// `op` at `pos`): taken when its branch lies before `end` and is no word.
[[gnu::noinline]] inline QuietAnswer planned_comparison(plan::Plan& p, plan::Op& op,
                                                        const Cell* code, i32 pos, i32 end) {
  const i32 after = pos + (op.kind == plan::STEP ? 3 : p.pures[op.pure].span);
  if (after >= end || type_of(cell_at(code, after)) == TYPE_WORD) return {-1, false};
  Cell value;
  const bool taken = op.kind == plan::STEP ? plan::step_value_at(op, code, pos, end, &value)
                                           : plan::pure_value_at(p, op, code, pos, end, &value);
  if (!taken) return {-1, false};
  return {after, !logic::false_value_q(&value)};
}

// The conditions from `pos` on that the plan `p` of the block `code` (`end` at most its live
// tail) decoded as datatype predicate calls, integer steps or pure expressions (comparisons),
// taken in turn while they are false (each skipping its branch, as case does): the position of
// the first condition not taken, or of the branch of the first true one (*hit then set). Each
// needs its branch before `end`, and no word there (which could be an operator taking the
// condition's last value). A predicate's argument cell that is the one before it takes that
// value again, nothing having run in between. Nothing here allocates. No trace run is active and
// the caller has checked quiet_room_q.
[[gnu::always_inline]] inline i32 quiet_conditions(plan::Plan& p, const Cell* code, i32 pos,
                                                   i32 end, bool* hit) {
  SeenArgument seen;
  while (pos < end) {
    plan::Op* op = plan::op_at(p, pos);
    if (op == nullptr) return pos;
    i32 after;
    bool yes;
    if (op->kind == plan::PREDICATE) {
      after = pos + 2;
      if (after >= end) return pos;
      const Cell* first = cell_at(code, pos);
      const int answer = planned_predicate(p, *op, first, &seen);
      if (answer < 0) return pos;
      yes = answer == 1;
      if (plan::check_mode) {
        plan::check_call(p, *op, first);
        const Cell value = yes ? constants::true_value : constants::false_value;
        plan::check_value(code, pos, 2, &value);
        seen = SeenArgument{};  // the walker's lock step may have moved the block
      }
    } else if (op->kind == plan::STEP || op->kind == plan::PURE) {
      const QuietAnswer answer = planned_comparison(p, *op, code, pos, end);
      if (answer.after < 0) return pos;
      after = answer.after;
      yes = answer.yes;
      seen = SeenArgument{};  // as above, in the check mode
    } else {
      return pos;
    }
    if (yes) {
      *hit = true;
      return after;
    }
    pos = after + 1;
  }
  return pos;
}

}  // namespace zel::interpreter
