// tuple!: byte-wise arithmetic clamped to 0..255, and comparison.
#include <cmath>

#include "datatypes/float.h"
#include "datatypes/integer.h"
#include "datatypes/names.h"
#include "datatypes/point_float.h"
#include "datatypes/registry.h"
#include "datatypes/tuple.h"
#include "datatypes/tuple_actions.h"
#include "runtime/fire.h"
#include "runtime/stack.h"

namespace zel::tuple {

namespace {

// Argument 0 is the left operand at the base, and argument 1 is the right.
Cell* arg(i32 i) { return stack::argument(i); }

// Results saturate: 255 above, 0 below (NaN too).
u8 clamp(i64 r) { return static_cast<u8>(r < 0 ? 0 : (r > 255 ? 255 : r)); }
u8 clamp_float(double r) {
  if (!(r >= 1.0)) return 0;
  return r >= 255.0 ? 255 : static_cast<u8>(r);
}

// Raises zero-divide in the math category.
[[noreturn]] void zero_divide() { fire(ErrorCategory::math, math_error::zero_divide); }

// Working in i64 keeps 255 × 255 and 0 - 255 exact until the clamp. The bit operations work on the
// 32-bit values, and any op code not listed is treated as XOR.
i64 lane(i64 a, i64 b, int op) {
  switch (op) {
    case integer::ADD: return a + b;
    case integer::SUBTRACT: return a - b;
    case integer::MULTIPLY: return a * b;
    case integer::DIVIDE:
      if (b == 0) zero_divide();
      return a / b;
    case integer::REMAINDER:
      if (b == 0) zero_divide();
      return a % b;
    case integer::OR: return static_cast<i32>(a) | static_cast<i32>(b);
    case integer::AND: return static_cast<i32>(a) & static_cast<i32>(b);
    default: return static_cast<i32>(a) ^ static_cast<i32>(b);
  }
}

// A float! left operand: subtract and divide have no meaning; the others commute.
void swap_float_operand(int op) {
  if (op == integer::SUBTRACT || op == integer::DIVIDE) {
    const Cell word = names::word(op == integer::SUBTRACT ? "subtract" : "divide");
    const Cell type = datatype::value(type_of(arg(0)));
    fire(ErrorCategory::script, script_error::not_related, &word, &type);
  }
  const Cell number = *arg(0);
  *arg(0) = *arg(1);
  *arg(1) = number;
}

// Each byte is combined with f by float!'s own result check, then clamped: 100.200.50 × 1.5 gives
// 150.255.75.
Cell* with_float(Cell* t, double f, int op) {
  for (int i = 0; i < length_of(t); ++i) {
    set_byte(t, i, clamp_float(float_::check_result(byte_at(t, i), f, op)));
  }
  return t;
}

Cell* with_bytes(Cell* t, const Cell* right, int op) {
  const int old = length_of(t);
  const bool tuple_right = type_of(right) == TYPE_TUPLE;
  const int right_length = tuple_right ? length_of(right) : 0;
  const int length = old > right_length ? old : right_length;
  const i64 n = tuple_right ? 0 : static_cast<i32>(right->data2);
  for (int i = 0; i < length; ++i) {
    const i64 a = i < old ? byte_at(t, i) : 0;
    const i64 b = tuple_right ? (i < right_length ? byte_at(right, i) : 0) : n;
    set_byte(t, i, clamp(lane(a, b, op)));
  }
  if (length != old) set_length(t, length);
  return t;
}

}  // namespace

// A float! or percent! operand takes the float path, an integer! or tuple! takes the byte path,
// and any other type raises invalid-type.
Cell* do_math(int op) {
  if (type_of(arg(0)) != TYPE_TUPLE) swap_float_operand(op);
  Cell* t = arg(0);
  const Cell* right = arg(1);
  switch (type_of(right)) {
    case TYPE_FLOAT: case TYPE_PERCENT: return with_float(t, float_::get(right), op);
    case TYPE_INTEGER: case TYPE_TUPLE: return with_bytes(t, right, op);
    default: {
      const Cell type = datatype::value(type_of(right));
      fire(ErrorCategory::script, script_error::invalid_type, &type);
    }
  }
}

// Each byte is the divisor: 10 by 1.2.3 gives 0.0.1. A zero byte raises zero-divide.
Cell* remainder_of_integer() {
  Cell* t = arg(0);
  const i64 n = static_cast<i32>(arg(1)->data2);
  for (int i = 0; i < length_of(t); ++i) {
    set_byte(t, i, clamp(lane(n, byte_at(t, i), integer::REMAINDER)));
  }
  return t;
}

// Answers -2 for an operand that is not a tuple!. Missing bytes count as zero, so 1.2.3 equals
// 1.2.3.0. The operator is ignored.
i32 compare(Cell* value1, Cell* value2, i32) {
  if (type_of(value2) != TYPE_TUPLE) return -2;
  const int l1 = length_of(value1);
  const int l2 = length_of(value2);
  const int length = l1 > l2 ? l1 : l2;
  for (int i = 0; i < length; ++i) {
    const int a = i < l1 ? byte_at(value1, i) : 0;
    const int b = i < l2 ? byte_at(value2, i) : 0;
    if (a != b) return a < b ? -1 : 1;
  }
  return 0;
}

namespace action {

// Each action passes its integer op code to the shared byte-wise math.
Cell* add() { return tuple::do_math(integer::ADD); }
Cell* subtract() { return tuple::do_math(integer::SUBTRACT); }
Cell* multiply() { return tuple::do_math(integer::MULTIPLY); }
Cell* divide() { return tuple::do_math(integer::DIVIDE); }
Cell* remainder() { return tuple::do_math(integer::REMAINDER); }
Cell* and_tilde() { return tuple::do_math(integer::AND); }
Cell* or_tilde() { return tuple::do_math(integer::OR); }
Cell* xor_tilde() { return tuple::do_math(integer::XOR); }

}  // namespace action

}  // namespace zel::tuple
