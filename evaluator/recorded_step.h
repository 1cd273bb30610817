// The in-place integer step a plan recorded for the operator after a simple value (`n - 1`,
// `n < 2`), shared by the argument fetch of planned calls and the conditions of planned
// conditionals. The step may be taken only while the live operator word still holds the op! the
// plan recorded: a redefined operator, a word made to hold anything else, or a non-integer left
// value leaves the expression to the general road.
#pragma once
#include "evaluator/block_plan.h"
#include "evaluator/code_access.h"
#include "evaluator/word_access.h"

namespace zel::interpreter::plan {

// The step recorded for the value at `pos` of `code` when it may be taken there (its operator
// and right operand before `end`, the left `value` an integer), with *right set to the right
// operand's value (null for an unset word; not always an integer); null when there is none.
[[gnu::always_inline]] inline const Op* recorded_step(Plan& p, const Cell* code, i32 pos, i32 end,
                                                      const Cell* value, const Cell** right) {
  const Op* const left = op_at(p, pos);
  if (left == nullptr || left->step.kind == InfixStep::none || pos + 2 >= end ||
      type_of(value) != TYPE_INTEGER) {
    return nullptr;
  }
  const Cell* const word = cell_at(code, pos + 1);
  const Cell* const fn = type_of(word) == TYPE_WORD ? direct_value(word) : nullptr;
  if (fn == nullptr || !same_cell(fn, &left->callee)) return nullptr;
  if (check_mode) check_step(*left, fn, word);
  *right = word + 1;
  if (type_of(*right) == TYPE_WORD) *right = direct_value(*right);
  return left;
}

}  // namespace zel::interpreter::plan
