// The planned `pick` of a block by an integer (`pick colours n`, `pick colours (i % 5) + 1`): the
// value taken as the action takes it, without the call, which could neither raise nor be seen
// when its arguments are a word holding an any-block! and an integer. Kept apart from the plan
// runner so that its hot paths keep their inlining.
#include <algorithm>

#include "datatypes/block.h"
#include "evaluator/block_plan.h"
#include "evaluator/code_access.h"
#include "evaluator/word_access.h"
#include "runtime/stack.h"

namespace zel::interpreter::plan {

namespace {

// The value picked by the arguments at `pos` (see the file's comment). -1, having done nothing,
// when they are not such (a word holding an any-block!, then the integer its planned op gives:
// a pure expression, an integer literal or a word holding one), an operator the plan did not see
// follows them, or a stack is so near its end that the call's frame and values could overflow
// it (the call then raises where the walker raises).
i32 pick_direct(Plan& p, const Cell* code, i32 pos, i32 end, bool push) {
  if (stack::record.ctop >= stack::record.cend || stack::record.top + 4 >= stack::record.end) {
    return -1;
  }
  end = std::min(end, tail_index(code));
  Op* index_op = op_at(p, pos + 1);
  if (pos + 2 > end || index_op == nullptr) return -1;
  Cell index;
  i32 after = pos + 2;
  if (index_op->kind == PURE) {
    if (!pure_value_at(p, *index_op, code, pos + 1, end, &index)) return -1;
    after = pos + 1 + p.pures[index_op->pure].span;
  } else if (index_op->kind == CONST || index_op->kind == VALUE_WORD) {
    const Cell* cell = cell_at(code, pos + 1);
    if (!same_cell(cell, &index_op->source)) return -1;
    const Cell* v = index_op->kind == CONST ? cell : plain_value(cell);
    if (v == nullptr) return -1;
    index = *v;
  } else {
    return -1;
  }
  // the series is reached after the index: the check mode's lock step may have moved it
  const Cell* word = cell_at(code, pos);
  const Cell* series = type_of(word) == TYPE_WORD ? plain_value(word) : nullptr;
  if (series == nullptr || !block::any_block_q(type_of(series)) ||
      type_of(&index) != TYPE_INTEGER || operator_after_q(code, after, end)) {
    return -1;
  }
  const Cell picked = *block::pick(series, static_cast<i32>(index.data2));
  if (check_mode) check_value(code, pos - 1, after - pos + 1, &picked);
  // no trace run is active (the plan runs only then): no event
  if (push) stack::push(&picked);
  else stack::set_last_keep(&picked);
  return after;
}

}  // namespace

i32 run_pick(Plan& p, const Op& op, const Cell& live, const Cell* code, i32 pos, i32 end,
             bool push) {
  const Cell* fn = direct_value(&live);
  if (fn == nullptr || !same_cell(fn, &op.callee)) return -1;
  if (check_mode) check_call(p, op, &live);
  const i32 after = pick_direct(p, code, pos + 1, end, push);
  return after >= 0 ? after : run_call(p, op, code, pos + 1, end, push, &live);
}

}  // namespace zel::interpreter::plan
