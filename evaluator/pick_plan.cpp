// The planned `pick` of a block by an integer (`pick colours n`, `pick colours (i % 5) + 1`): the
// value taken as the action takes it, without the call, which could neither raise nor be seen
// when its arguments are a word holding an any-block! and an integer; and a set-word of such a
// value (`colour: pick colours n`), stored without the walk as a plain value is. Kept apart from
// the plan runner so that its hot paths keep their inlining.
#include "evaluator/pick_plan.h"

#include <algorithm>

#include "datatypes/block.h"
#include "evaluator/call_close.h"
#include "evaluator/code_access.h"
#include "evaluator/word_access.h"
#include "runtime/stack.h"

namespace zel::interpreter::plan {

namespace {

// What block::pick answers for n: a position from the head inside the series is reached here,
// every other (none!, or counted back) by block::pick.
[[gnu::always_inline]] inline const Cell* picked_cell(const Cell* series, i32 n) {
  const SeriesBuffer* cells = memory::series_of(series->data2);
  const u64 at = u64{series->data1} + static_cast<u64>(n) - 1;
  if (n > 0 && at < (cells->tail - cells->offset) / sizeof(Cell)) {
    return arena::as<Cell>(cells->offset) + at;
  }
  return block::pick(series, n);
}

// The value picked by the arguments at `pos` (see the file's comment), into `picked`: answers the
// position after them, or -1, having done nothing, when they are not such (a word holding an
// any-block!, then the integer its planned op gives: a pure expression, an integer literal or a
// word holding one) or an operator the plan did not see follows them.
[[gnu::always_inline]] inline i32 pick_at(Plan& p, const Cell* code, i32 pos, i32 end,
                                          Cell* picked) {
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
  *picked = *picked_cell(series, static_cast<i32>(index.data2));
  if (check_mode) check_value(code, pos - 1, after - pos + 1, picked);
  return after;
}

}  // namespace

const Cell* picked_value(const Cell* word, i32 n) {
  const Cell* series = plain_value(word);
  if (series == nullptr || !block::any_block_q(type_of(series))) return nullptr;
  return picked_cell(series, n);
}

i32 run_pick(Plan& p, const Op& op, const Cell& live, const Cell* code, i32 pos, i32 end,
             bool push) {
  if (!callee_held_q(p, op, &live)) return -1;
  Cell picked;
  // near a stack's end the walker runs the call, to raise where it raises
  const i32 after = stack::room_q(1, 4) ? pick_at(p, code, pos + 1, end, &picked) : -1;
  if (after < 0) return run_call(p, op, code, pos + 1, end, push, &live);
  // no trace run is active (the plan runs only then): no event
  deliver_untraced(&picked, push);
  return after;
}

i32 run_set_pick(Plan& p, Op& op, const Cell& live, const Cell* code, i32 pos, i32 end, bool push) {
  // run_pick's room, two more of each for the set-word's frame, the set-word and its value
  if (!stack::room_q(3, 6) || pos + 2 >= end || pos + 2 >= tail_index(code)) return -1;
  const Op* call = op_at(p, pos + 1);
  const Cell* word = cell_at(code, pos + 1);
  if (call == nullptr || call->kind != PICK || !same_cell(word, &call->source)) {
    op.kind = op.alt;
    return -1;
  }
  Cell picked;
  if (!callee_held_q(p, *call, word)) return -1;
  const i32 after = pick_at(p, code, pos + 2, end, &picked);
  // an unset! value makes the set-word raise
  if (after < 0 || type_of(&picked) == TYPE_UNSET) return -1;
  if (!assign_direct(&live, &picked)) {
    op.kind = op.alt;
    return -1;
  }
  deliver_untraced(&picked, push);
  return after;
}

}  // namespace zel::interpreter::plan
