// The planned call of if, either and unless (see conditional_call.h): the condition fetched as
// the general call fetches it, the literal branch blocks pushed as they stand and the chosen
// branch run in the native's frame; or, when nothing in the call can raise or be seen, the
// answer delivered with no frame opened at all.
#include <algorithm>

#include "datatypes/constants.h"
#include "datatypes/natives.h"
#include "datatypes/registry.h"
#include "datatypes/typeset.h"
#include "evaluator/block_run.h"
#include "evaluator/call_close.h"
#include "evaluator/conditional_call.h"
#include "evaluator/infix_fast.h"
#include "evaluator/interpreter.h"
#include "evaluator/literal_blocks.h"
#include "evaluator/native_frame.h"
#include "evaluator/recorded_step.h"
#include "evaluator/spec_layout.h"
#include "evaluator/truth.h"
#include "evaluator/value_natives.h"
#include "evaluator/word_access.h"
#include "runtime/fire.h"
#include "runtime/stack.h"

namespace zel::interpreter::plan {

namespace {

// Pushes the condition at `pos` as the general call fetches its argument: a simple value with
// the operators after it, a pure integer expression, else through the plan.
i32 push_condition(Plan& p, const Cell* code, i32 pos, i32 end) {
  if (const Cell* value = lone_value(cell_at(code, pos))) {
    Cell* const left = stack::push(value);
    const i32 live_end = std::min(end, tail_index(code));
    for (++pos; pos < live_end; pos += 2) {  // integer operators in place, others by the walker
      const Cell* op = infix_op(code, pos);
      if (op == nullptr) break;
      if (pos + 1 >= live_end || !infix_fast(op, left, cell_at(code, pos + 1))) {
        return eval_infix_pushed(code, pos, end);
      }
    }
    return pos;
  }
  Op* const op = op_at(p, pos);
  const i32 after = op != nullptr && op->kind == PURE ? push_pure(p, *op, code, pos, end) : -1;
  return after >= 0 ? after : run_expression(p, code, pos, end, false, true);
}

// Branch arguments that are not literal blocks: fetched through the plan and checked against
// the native's typesets, as the general call fetches them.
i32 fetch_branches(Plan& p, const Op& op, const Cell* fn, const Cell* name, const Cell* code,
                   i32 pos, i32 end) {
  for (i32 slot = 1; slot < op.arity; ++slot) {
    const Cell* word = argument_word(fn, slot);
    const Cell w = word ? *word : Cell{TYPE_NONE, 0, 0, 0};
    if (pos >= end) fire(ErrorCategory::script, script_error::no_arg, name, &w);
    pos = run_expression(p, code, pos, end, false, true);
    if (exiting()) return pos;
    const Cell* v = stack::record.top - 1;
    if (!typeset::has_q(&p.typesets[op.typesets + static_cast<u32>(slot)], type_of(v))) {
      const Cell type = datatype::value(type_of(v));
      fire(ErrorCategory::script, script_error::expect_arg, name, &type, &w);
    }
  }
  return pos;
}

}  // namespace

Conditional conditional_of(const Op& op) {
  const Cell& fn = op.callee;
  // one argument before its literal blocks
  if (type_of(&fn) != TYPE_NATIVE || op.blocks == 0 || op.arity != op.blocks + 1) return NOT_ONE;
  const natives::Entry e = natives::entry(static_cast<i32>(fn.data1));
  Conditional which = NOT_ONE;
  if (e == &natives::if_star) which = IF;
  if (e == &natives::either_star) which = EITHER;
  if (e == &natives::unless_star) which = UNLESS;
  return op.blocks == (which == EITHER ? 2 : 1) ? which : NOT_ONE;
}

namespace {

// The operator after the condition's first value `value` (its cell at `pos`, the live tail at
// `live_end`) done with the step the plan recorded for that cell (`n < 2`), when the operator
// word still holds the op! the plan decoded it from and both operands are integers: answers the
// position after its right operand, the result in *value. Else, having done nothing, the
// position after the value: the in-place operators there take it as they take any other.
[[gnu::always_inline]] inline i32 planned_step(Plan& p, const Cell* code, i32 pos, i32 live_end,
                                               Cell* value) {
  const Cell* right = nullptr;
  const Op* const step = recorded_step(p, code, pos, live_end, value, &right);
  if (step == nullptr || right == nullptr || type_of(right) != TYPE_INTEGER) return pos + 1;
  return apply_infix_step(step->step, value, static_cast<i32>(right->data2)) ? pos + 3 : pos + 1;
}

// The condition at `pos` taken into *value off the stack, when nothing in it can raise, be seen
// or allocate: a simple value with the in-place integer operators after it (`n < 2`), or a pure
// integer expression not followed by a word (an operator its look-ahead would take). Answers the
// position after it, or -1 when the condition must be fetched in the native's frame (a pure
// expression that failed runs as its own kind from then on, as there). The caller makes sure a
// push at the top fits the value stack.
[[gnu::always_inline]] inline i32 quiet_condition(Plan& p, const Cell* code, i32 pos, i32 end,
                                                  Cell* value) {
  const i32 live_end = std::min(end, tail_index(code));
  if (const Cell* v = lone_value(cell_at(code, pos))) {
    *value = *v;
    for (pos = planned_step(p, code, pos, live_end, value); pos < live_end; pos += 2) {
      const Cell* op = infix_op(code, pos);
      if (op == nullptr) return pos;
      if (pos + 1 >= live_end || !infix_fast(op, value, cell_at(code, pos + 1))) return -1;
    }
    return pos;
  }
  Op* const op = op_at(p, pos);
  if (op == nullptr || op->kind != PURE) return -1;
  const i32 after = pos + p.pures[op->pure].span;
  if (after >= live_end || type_of(cell_at(code, after)) == TYPE_WORD) return -1;
  if (push_pure(p, *op, code, pos, end) < 0) return -1;
  *value = *--stack::record.top;
  return after;
}

// The branch block the conditional `which` runs for the quiet `condition` (0 or 1: the first
// or second of its branches), or -1 when it runs none and answers none (if or unless not
// taking their branch). A quiet condition is never unset!, for which either would raise.
[[gnu::always_inline]] inline i32 chosen_branch(Conditional which, const Cell* condition) {
  const bool truth = natives::true_q(condition);
  if (which == EITHER) return truth ? 0 : 1;
  return truth == (which == IF) ? 0 : -1;
}

// The call in its native's frame, as the general call makes it, after a quiet condition
// (taken before the frame opened, which nothing saw) and the literal branch blocks `blocks` (the
// code's cells at `pos`): the chosen branch (`chosen`, see chosen_branch) runs in the frame, its
// value chained into the native's arguments[0], as the native runs it.
i32 run_chosen(const Op& op, const Cell* blocks, i32 pos, bool push, const Cell* name,
               const Cell* condition, i32 branches, i32 chosen) {
  PlannedNativeFrame frame(op.callee, *name);
  stack::push(condition);
  for (i32 i = 0; i < branches; ++i) stack::push(&blocks[i]);
  frame.run(
      [&] {
        // an argument cell of the running native: the stack roots it, it outlives the run
        Cell* const branch = stack::arguments() + 1 + chosen;
        run_block_nested(*branch, true, nullptr, true);
        if (!exiting()) stack::keep();
      },
      push);
  return pos + branches;
}

// The call in its native's frame, as the general call makes it. The calling word comes as a
// copy: the frame keeps a rooted copy of it in any case.
[[gnu::noinline]] i32 run_framed(Plan& p, const Op& op, const Cell* code, i32 pos, i32 end,
                                 bool push, Cell name) {
  const auto which = static_cast<Conditional>(op.pure);
  const i32 branches = which == EITHER ? 2 : 1;
  PlannedNativeFrame frame(op.callee, name);
  Cell* const fn = frame.function();
  pos = push_condition(p, code, pos, end);
  if (exiting()) return pos;
  const bool literal = literal_blocks(code, pos, end, branches) != nullptr;
  if (literal) {
    for (i32 i = 0; i < branches; ++i) stack::push(cell_at(code, pos + i));
    pos += branches;
  } else {
    pos = fetch_branches(p, op, fn, frame.name(), code, pos, end);
    if (exiting()) return pos;
  }
  frame.run(
      [&] {
        if (literal && which != UNLESS) run_branch<true>(which == EITHER);
        else natives::entry(static_cast<i32>(fn->data1))(false, kNoRefinements);
      },
      push);
  return pos;
}

}  // namespace

// When the condition is quiet (see quiet_condition), the branches are literal blocks and the
// answer needs no block run (if or unless answering none, either choosing a lone_branch),
// nothing in the call can raise or be seen: the native's frame, which only an error, an exit
// or an event would show, is not opened and the answer is delivered as the frame's close would
// deliver it. The room the frame and its arguments take is checked first, so that an overflow
// is still raised by the framed call.
i32 run_conditional(Plan& p, const Op& op, const Cell* code, i32 pos, i32 end, bool push,
                    const Cell* name) {
  if (pos >= end) return -1;
  const auto which = static_cast<Conditional>(op.pure);
  const i32 branches = which == EITHER ? 2 : 1;
  if (stack::room_q(1, 2 + branches)) {  // the frame, the function, the condition, the branches
    Cell condition;
    const i32 after = quiet_condition(p, code, pos, end, &condition);
    const Cell* blocks = after >= 0 ? literal_blocks(code, after, end, branches) : nullptr;
    if (blocks != nullptr) {
      const i32 chosen = chosen_branch(which, &condition);
      const Cell* answer = chosen < 0 ? &constants::none_value : lone_branch(&blocks[chosen]);
      if (answer == nullptr) {
        return run_chosen(op, blocks, after, push, name, &condition, branches, chosen);
      }
      const Cell value = *answer;  // the walker's lock step below may move the context's values
      if (check_mode) check_value(code, pos - 1, after + branches - (pos - 1), &value);
      deliver_untraced(&value, push);
      return after + branches;
    }
  }
  return run_framed(p, op, code, pos, end, push, *name);
}

}  // namespace zel::interpreter::plan
