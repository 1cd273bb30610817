// Running one expression through a block plan: the first value of the expression done as the
// walker does it without its decoding (a self-evaluating value, a word's value, a call whose
// word still holds the planned function, a set-word, a paren with its own plan), then the
// walker's infix look-ahead. Anything else, or any failed check, is the walker's.
#include <algorithm>

#include "datatypes/constants.h"
#include "datatypes/typeset.h"
#include "evaluator/block_plan.h"
#include "evaluator/block_run.h"
#include "evaluator/code_access.h"
#include "evaluator/compiled_support.h"
#include "evaluator/conditional_call.h"
#include "evaluator/infix_fast.h"
#include "evaluator/interpreter.h"
#include "evaluator/native_depth.h"
#include "evaluator/path_direct.h"
#include "evaluator/trace_events.h"
#include "evaluator/word_access.h"
#include "runtime/roots.h"
#include "runtime/stack.h"

namespace zel::interpreter::plan {

namespace {

// The paren's own value area leaves its result where a push would put it (push?) or also in
// arguments[0] (chained), so no second area is needed around it.
i32 run_paren(Plan& p, Op& op, const Cell& live, i32 pos, bool push) {
  Plan* sub = paren_plan(p, op);
  Cell paren = live;
  const CellRoot paren_root(paren);
  run_block(paren, !push, sub, false);
  return pos;
}

// A paren the plan saw followed by an operator on integer arithmetic and another paren
// (`(fib n - 1) + (fib n - 2)`): after the first paren, the walker's look-ahead would find the
// in-place step failing on the second and, for an integer left operand, open the operator's
// frame for the evaluated right operand. When the operator word still holds such an operator
// (the action and its kind the plan recorded) with a paren after it, that is done directly;
// else, or with no_infix?, the answer is the position after the first paren, for the look-ahead.
[[gnu::noinline]] i32 run_paren_operator(Plan& p, Op& op, const Cell& live, const Cell* code,
                                         i32 pos, i32 end, bool push, bool no_infix) {
  Cell* const start = stack::record.top;
  pos = run_paren(p, op, live, pos + 1, push);
  if (no_infix || exiting()) return pos;
  end = std::min(end, tail_index(code));
  const Cell* word = cell_at(code, pos);
  if (pos + 1 >= end || type_of(word) != TYPE_WORD || type_of(word + 1) != TYPE_PAREN ||
      trace::tracing_q() || type_of(push ? start : stack::arguments()) != TYPE_INTEGER) {
    return pos;
  }
  const Cell* fn = direct_value(word);
  if (fn == nullptr || fn->header != op.callee.header || fn->data1 != op.callee.data1) return pos;
  if (check_mode && infix_op(code, pos) != fn) {
    report_mismatch("the walker takes another operator", word);
  }
  Cell action = *fn;
  action.header = (action.header >> 16) & kTypeMask;  // the action it wraps
  return infix_integer_action(action, code, pos, end, push, start, &p);
}

// The field a PURE_FIELD step reads, when the path still holds the words it held.
const Cell* field_at(const PureStep& step, const Cell* path) {
  const i32 head = static_cast<i32>(path->data1);
  if (tail_index(path) - head != 2) return nullptr;
  const Cell* words = cell_at(path, head);
  if (!same_cell(&words[0], &step.value) || !same_cell(&words[1], &step.element)) return nullptr;
  return field_of(path);
}

// Runs a pure integer expression whose first cell is at `pos`: answers false, having changed
// nothing, when a cell is not its copy, a word no longer holds an integer or its operator, or a
// step does not apply (a zero divisor, an operand that is not an integer: a comparison's logic!
// or the float! of a result leaving 32 bits are taken only as the expression's value). The
// operands are kept as plain integers. Nothing here allocates, so the cell addresses hold
// throughout.
[[gnu::noinline]] bool run_pure(const PureExpr& e, const Cell* code, i32 pos, i32 end,
                                Cell* result) {
  if (pos + e.span > end || pos + e.span > tail_index(code)) return false;
  const Cell* bases[kMaxPureParens + 1];
  bases[0] = cell_at(code, pos);
  for (std::size_t k = 0; k < e.parens.size(); ++k) {
    const PureParen& paren = e.parens[k];
    const Cell* c = bases[paren.level] + paren.index;
    if (!same_cell(c, &paren.source)) return false;
    if (tail_index(c) - static_cast<i32>(c->data1) != paren.length) return false;
    bases[k + 1] = cell_at(c, static_cast<i32>(c->data1));
  }
  i32 values[kMaxPureSteps];
  i32 n = 0;
  const Cell* v = nullptr;
  const PureStep* const last = &e.steps.back();
  for (const PureStep& step : e.steps) {
    const Cell* live = bases[step.level] + step.index;
    if (!same_cell(live, &step.source)) return false;
    switch (step.kind) {
      case PURE_INTEGER: v = live; break;
      case PURE_FIELD: v = field_at(step, live); break;
      default: v = direct_value(live);
    }
    if (v == nullptr) return false;
    if (step.kind != PURE_OP) {
      if (type_of(v) != TYPE_INTEGER) return false;
      values[n++] = static_cast<i32>(v->data2);
      continue;
    }
    if (!same_cell(v, &step.value)) return false;
    --n;
    Cell left{TYPE_INTEGER, 0, static_cast<u32>(values[n - 1]), 0};
    if (!apply_infix_step(step.infix, &left, values[n])) return false;
    if (type_of(&left) != TYPE_INTEGER) {
      if (&step != last) return false;
      *result = left;
      return true;
    }
    values[n - 1] = static_cast<i32>(left.data2);
  }
  // a lone value (a paren around a word) is delivered as the word holds it
  *result = e.steps.size() == 1 ? *v : Cell{TYPE_INTEGER, 0, static_cast<u32>(values[0]), 0};
  return true;
}

// The value of the PURE op's expression at `pos` (checked against the walker in check mode);
// false when the walker must evaluate it, the op then taking its cell alone from now on.
bool pure_value(Plan& p, Op& op, const Cell* code, i32 pos, i32 end, Cell* result) {
  const PureExpr& e = p.pures[op.pure];
  if (!run_pure(e, code, pos, end, result)) {
    op.kind = op.alt;
    return false;
  }
  if (check_mode) check_value(code, pos, e.span, result);
  return true;
}

// A SET_FIELD op: the value expression after the set-path at `pos` is pure, so nothing can
// raise and no frame is opened; the value is stored into the field without the walk. -1 when
// the walker must run the set-path (from now on, a SET_PATH op): the expression fails, an
// operator the plan did not see follows it, the store is not a plain field store.
[[gnu::noinline]] i32 run_set_field(Plan& p, Op& op, const Cell& live, const Cell* code, i32 pos,
                                    i32 end, bool push) {
  Cell value;
  if (!pure_value(p, op, code, pos + 1, end, &value)) return -1;
  const i32 after = pos + 1 + p.pures[op.pure].span;
  if (after < end && after < tail_index(code) && type_of(cell_at(code, after)) == TYPE_WORD) {
    const Cell* next = direct_value(cell_at(code, after));
    if (next == nullptr || type_of(next) == TYPE_OP) {
      op.kind = op.alt;
      return -1;
    }
  }
  if (!store_path_direct(&live, value)) {
    op.kind = op.alt;
    return -1;
  }
  deliver(&value, push);
  return after;
}

// A PREDICATE op (see block_plan.h): its answer when the argument is a word holding a plain value
// with no operator after it (which the argument would take), else the planned call.
[[gnu::noinline]] i32 run_predicate(Plan& p, const Op& op, const Cell& live, const Cell* code,
                                    i32 pos, i32 end, bool push) {
  const Cell* fn = direct_value(&live);
  if (fn == nullptr || !same_cell(fn, &op.callee)) return -1;
  if (check_mode) check_call(p, op, &live);
  end = std::min(end, tail_index(code));
  const Cell* arg = pos + 1 < end ? cell_at(code, pos + 1) : nullptr;
  const Cell* value = arg != nullptr && type_of(arg) == TYPE_WORD ? plain_value(arg) : nullptr;
  // a value its argument does not accept makes the call raise
  if (value == nullptr || (pos + 2 < end && infix_op(code, pos + 2) != nullptr) ||
      !typeset::has_q(&p.typesets[op.typesets], type_of(value))) {
    return run_call(p, op, code, pos + 1, end, push, &live);
  }
  const Cell answer = type_of(value) == op.pure ? constants::true_value : constants::false_value;
  if (check_mode) check_value(code, pos, 2, &answer);
  deliver(&answer, push);
  return pos + 2;
}

// The first value of the expression; -1 when the walker must evaluate the whole expression.
i32 run_first(Plan& p, Op& op, const Cell& live, const Cell* code, i32 pos, i32 end, bool push,
              bool no_infix) {
  switch (op.kind) {
    case CONST:
      if (check_mode) check_value(code, pos, 1, &live);
      deliver(&live, push);
      return pos + 1;
    case VALUE_WORD: {
      const Cell* v = plain_value(&live);
      if (v == nullptr) return -1;
      const Cell value = *v;  // the walker's lock step below may move the context's values
      if (check_mode) check_value(code, pos, 1, &value);
      deliver(&value, push);
      return pos + 1;
    }
    case GET_WORD: deliver(word_value(&live), push); return pos + 1;
    case CALL: {
      // a word whose value is not at hand (unbound, a context not running) is the walker's
      const Cell* fn = direct_value(&live);
      if (fn == nullptr || !same_cell(fn, &op.callee)) return -1;
      if (check_mode) check_call(p, op, &live);
      if (conditional_shape_q(op)) {
        const i32 after = run_conditional(p, op, code, pos + 1, end, push, &live);
        if (after >= 0) return after;
      }
      return run_call(p, op, code, pos + 1, end, push, &live);
    }
    case PREDICATE: return run_predicate(p, op, live, code, pos, end, push);
    case SET_WORD: return eval_set_word(code, pos + 1, end, live, push, &p);
    case SET_PATH: return eval_set_path(code, pos + 1, end, live, push, &p);
    case SET_FIELD: return run_set_field(p, op, live, code, pos, end, push);
    case PATH: return eval_path(&live, code, pos + 1, end, {.push = push});
    case PURE: {
      Cell result;
      if (!pure_value(p, op, code, pos, end, &result)) return -1;
      deliver(&result, push);
      return pos + p.pures[op.pure].span;
    }
    case PAREN_OPERATOR: return run_paren_operator(p, op, live, code, pos, end, push, no_infix);
    default: return run_paren(p, op, live, pos + 1, push);
  }
}

}  // namespace

void check_value(const Cell* code, i32 pos, i32 span, const Cell* planned) {
  const i32 after = eval_expression(code, pos, pos + span, span == 1, true, false);
  const Cell walked = *stack::get_top();
  stack::pop(1);
  // a logic! is its header and truth: a comparison done in place by an action leaves the rest
  // of the cell as it was
  const bool same = type_of(&walked) == TYPE_LOGIC
                        ? walked.header == planned->header && walked.data1 == planned->data1
                        : same_cell(&walked, planned);
  if (after != pos + span || !same) {
    report_mismatch("the walker answers another value", cell_at(code, pos));
  }
}

bool lone_branch(const Cell& branch, Plan** plan) {
  *plan = find(&branch);
  if (*plan == nullptr) return false;
  const i32 head = static_cast<i32>(branch.data1);
  const Op* op = op_at(**plan, head);
  if (op == nullptr || (op->kind != CONST && op->kind != VALUE_WORD)) return false;
  const Cell* live = cell_at(&branch, head);
  if (!same_cell(live, &op->source)) return false;
  const Cell* v = op->kind == CONST ? live : plain_value(live);
  if (v == nullptr) return false;
  const Cell value = *v;  // the walker's lock step below may move the context's values
  if (check_mode) check_value(&branch, head, 1, &value);
  Cell* const saved = stack::open_area();
  stack::set_last_keep(&value);
  stack::close_area_last(saved);
  return true;
}

i32 push_pure(Plan& p, Op& op, const Cell* code, i32 pos, i32 end) {
  Cell result;
  if (!pure_value(p, op, code, pos, end, &result)) return -1;
  stack::push(&result);
  pos += p.pures[op.pure].span;
  // the walker's look-ahead would chain an operator the plan did not see
  if (pos < end && pos < tail_index(code) && type_of(cell_at(code, pos)) == TYPE_WORD) {
    return eval_infix_pushed(code, pos, end);
  }
  return pos;
}

i32 run_expression(Plan& p, const Cell* code, i32 pos, i32 end, bool no_infix, bool push) {
  Op* op = op_at(p, pos);
  const Cell* at = cell_at(code, pos);
  if (op == nullptr || op->kind == WALK || trace::state.trace || !same_cell(at, &op->source) ||
      ((op->kind == SET_WORD || op->kind == SET_PATH) && pos + 1 >= end)) {  // need-value
    return eval_expression(code, pos, end, no_infix, push, false);
  }
  check_native_depth();
  Cell* const start = stack::record.top;
  const Cell live = *at;
  const i32 after = run_first(p, *op, live, code, pos, end, push, no_infix);
  if (after < 0) return eval_expression(code, pos, end, no_infix, push, false);
  pos = after;
  if (exiting()) return pos;
  // only a word can be an operator; past the tail the look-ahead finds nothing either
  const bool word_follows =
      pos < end && pos < tail_index(code) && type_of(cell_at(code, pos)) == TYPE_WORD;
  if (!no_infix && word_follows) return finish_expression(code, pos, end, false, push, start, &p);
  if (!push) keep_result();
  return pos;
}

}  // namespace zel::interpreter::plan
