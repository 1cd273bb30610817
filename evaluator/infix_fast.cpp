// The in-place infix step and the in-place integer actions (see infix_fast.h). The action and
// native indexes are the fixed ones of the boot definitions: add 11, multiply 13, remainder 16,
// subtract 18; equal? to greater-or-equal? 25-31.
#include "evaluator/infix_fast.h"

#include <cstdint>

#include "datatypes/actions.h"
#include "evaluator/fast_ops.h"
#include "evaluator/word_access.h"

namespace zel::interpreter {

namespace {

constexpr u32 kAdd = 11, kMultiply = 13, kRemainder = 16, kSubtract = 18;
constexpr u32 kFirstCompare = 25;
constexpr i32 kCompares[] = {actions::EQUAL,   actions::NOT_EQUAL,    actions::STRICT_EQUAL,
                             actions::LESSER,  actions::GREATER,      actions::LESSER_EQUAL,
                             actions::GREATER_EQUAL};

const Cell* integer_operand(const Cell* c) {
  if (type_of(c) == TYPE_INTEGER) return c;
  if (type_of(c) != TYPE_WORD) return nullptr;
  const Cell* v = value_if_bound(c);
  return v != nullptr && type_of(v) == TYPE_INTEGER ? v : nullptr;
}

}  // namespace

InfixStep infix_step(const Cell* op) {
  const u32 wrapped = (op->header >> 16) & kTypeMask;
  const u32 index = op->data1;
  if (wrapped == TYPE_ACTION) {
    switch (index) {
      case kAdd: return {InfixStep::math, actions::FAST_ADD};
      case kSubtract: return {InfixStep::math, actions::FAST_SUBTRACT};
      case kMultiply: return {InfixStep::math, actions::FAST_MULTIPLY};
      case kRemainder: return {InfixStep::remainder, 0};
      default: return {InfixStep::none, 0};
    }
  }
  if (wrapped == TYPE_NATIVE && index >= kFirstCompare && index < kFirstCompare + 7) {
    return {InfixStep::compare, kCompares[index - kFirstCompare]};
  }
  return {InfixStep::none, 0};
}

bool infix_fast_op_q(const Cell* op) { return infix_step(op).kind != InfixStep::none; }

bool infix_fast_integer(const Cell* op, Cell* left, const Cell* right) {
  const InfixStep step = infix_step(op);
  if (step.kind == InfixStep::none) return false;
  const Cell* r = integer_operand(right);
  return r != nullptr && apply_infix_step(step, left, static_cast<i32>(r->data2));
}

bool integer_action_in_place(const Cell* action, Cell* left, const Cell* right) {
  if (type_of(left) != TYPE_INTEGER || type_of(right) != TYPE_INTEGER) return false;
  const i32 a = static_cast<i32>(left->data2), b = static_cast<i32>(right->data2);
  i32 r = 0;
  switch (action->data1) {
    case kAdd: if (__builtin_add_overflow(a, b, &r)) return false; break;
    case kSubtract: if (__builtin_sub_overflow(a, b, &r)) return false; break;
    case kMultiply: if (__builtin_mul_overflow(a, b, &r)) return false; break;
    case kRemainder:
      if (b == 0 || (a == INT32_MIN && b == -1)) return false;
      r = a % b;
      break;
    default: return false;
  }
  left->data2 = static_cast<u32>(r);
  return true;
}

bool integer_action_q(const Cell* action) {
  if (type_of(action) != TYPE_ACTION) return false;
  const u32 index = action->data1;
  return index == kAdd || index == kSubtract || index == kMultiply || index == kRemainder;
}

}  // namespace zel::interpreter
