// The in-place infix step and the in-place integer actions (see infix_fast.h). The action and
// native indexes are the fixed ones of the boot definitions: add 11, multiply 13, remainder 16,
// subtract 18; equal? to greater-or-equal? 25-31.
#include "evaluator/infix_fast.h"

#include <cstdint>

#include "datatypes/float.h"
#include "evaluator/word_access.h"

namespace zel::interpreter {

namespace {

enum class Step : u8 { none, add, subtract, multiply, remainder, equal, not_equal, lesser, greater,
                       lesser_equal, greater_equal };

constexpr u32 kAdd = 11, kMultiply = 13, kRemainder = 16, kSubtract = 18;
constexpr u32 kFirstCompare = 25;
constexpr Step kCompares[] = {Step::equal,  Step::not_equal,    Step::equal,
                              Step::lesser, Step::greater,      Step::lesser_equal,
                              Step::greater_equal};

Step step_of(const Cell* op) {
  const u32 wrapped = (op->header >> 16) & kTypeMask;
  const u32 index = op->data1;
  if (wrapped == TYPE_ACTION) {
    switch (index) {
      case kAdd: return Step::add;
      case kSubtract: return Step::subtract;
      case kMultiply: return Step::multiply;
      case kRemainder: return Step::remainder;
      default: return Step::none;
    }
  }
  if (wrapped == TYPE_NATIVE && index >= kFirstCompare && index < kFirstCompare + 7) {
    return kCompares[index - kFirstCompare];
  }
  return Step::none;
}

const Cell* integer_operand(const Cell* c) {
  if (type_of(c) == TYPE_INTEGER) return c;
  if (type_of(c) != TYPE_WORD || !has_values_q(c)) return nullptr;
  const Cell* v = word_value(c);
  return type_of(v) == TYPE_INTEGER ? v : nullptr;
}

// Integer add, subtract and multiply give a float! when the result leaves 32 bits.
void arithmetic(Step step, i32 a, i32 b, Cell* out) {
  const i64 wide = step == Step::add        ? static_cast<i64>(a) + b
                   : step == Step::subtract ? static_cast<i64>(a) - b
                                            : static_cast<i64>(a) * b;
  if (wide < INT32_MIN || wide > INT32_MAX) {
    float_::make_at(out, static_cast<double>(wide));
  } else {
    *out = Cell{TYPE_INTEGER, 0, static_cast<u32>(static_cast<i32>(wide)), 0};
  }
}

bool comparison(Step step, i32 a, i32 b) {
  switch (step) {
    case Step::equal: return a == b;
    case Step::not_equal: return a != b;
    case Step::lesser: return a < b;
    case Step::greater: return a > b;
    case Step::lesser_equal: return a <= b;
    default: return a >= b;
  }
}

}  // namespace

bool infix_fast_integer(const Cell* op, Cell* left, const Cell* right) {
  const Step step = step_of(op);
  if (step == Step::none) return false;
  const Cell* r = integer_operand(right);
  if (r == nullptr) return false;
  const i32 a = static_cast<i32>(left->data2), b = static_cast<i32>(r->data2);
  if (step == Step::remainder) {
    if (b == 0 || (a == INT32_MIN && b == -1)) return false;  // the full call raises
    *left = Cell{TYPE_INTEGER, 0, static_cast<u32>(a % b), 0};
  } else if (step <= Step::multiply) {
    arithmetic(step, a, b, left);
  } else {
    *left = Cell{TYPE_LOGIC, comparison(step, a, b) ? 1u : 0u, 0, 0};
  }
  return true;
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

}  // namespace zel::interpreter
