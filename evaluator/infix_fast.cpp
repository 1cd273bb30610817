// The in-place infix step (see infix_fast.h, which also holds the in-place integer actions). The
// action and native indexes are the fixed ones of the boot definitions: add 11, multiply 13,
// remainder 16, subtract 18; equal? to greater-or-equal? 25-31.
#include "evaluator/infix_fast.h"

#include "datatypes/actions.h"
#include "evaluator/fast_ops.h"
#include "evaluator/word_access.h"

namespace zel::interpreter {

namespace {

// Native index of the first comparison. kCompares is read at index minus 25, so native 25 gives
// EQUAL and native 27 gives STRICT_EQUAL.
constexpr u32 kFirstCompare = 25;
constexpr i32 kCompares[] = {actions::EQUAL,   actions::NOT_EQUAL,    actions::STRICT_EQUAL,
                             actions::LESSER,  actions::GREATER,      actions::LESSER_EQUAL,
                             actions::GREATER_EQUAL};

// Answers the integer cell itself, or the integer a bound word holds. A word that is unbound or
// holds any other type gives null, and the step is then declined.
const Cell* integer_operand(const Cell* c) {
  if (type_of(c) == TYPE_INTEGER) return c;
  if (type_of(c) != TYPE_WORD) return nullptr;
  const Cell* v = value_if_bound(c);
  return v != nullptr && type_of(v) == TYPE_INTEGER ? v : nullptr;
}

}  // namespace

// The upper 16 bits of the op!'s header give the type it wraps. Add, subtract and multiply become
// math with their fast code, remainder becomes its own kind, and everything else is none.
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
  // The range test keeps index - kFirstCompare within the seven entries of kCompares.
  if (wrapped == TYPE_NATIVE && index >= kFirstCompare && index < kFirstCompare + 7) {
    return {InfixStep::compare, kCompares[index - kFirstCompare]};
  }
  return {InfixStep::none, 0};
}

bool infix_fast_op_q(const Cell* op) { return infix_step(op).kind != InfixStep::none; }

// Only the right operand is checked here; infix_fast has already required an integer left. The
// right's data2 is read as a signed 32-bit value.
bool infix_fast_integer(const Cell* op, Cell* left, const Cell* right) {
  const InfixStep step = infix_step(op);
  if (step.kind == InfixStep::none) return false;
  const Cell* r = integer_operand(right);
  // apply_infix_step writes `left` only when it answers true, so a declined step leaves the left
  // operand untouched.
  return r != nullptr && apply_infix_step(step, left, static_cast<i32>(r->data2));
}

}  // namespace zel::interpreter
