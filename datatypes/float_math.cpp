// float! arithmetic and comparison: the math entry shared by integer!, percent! and time!, the
// IEEE operation of one op code, near-equality within ten units in the last place, and the
// comparison protocol (money! operands compared through the decimal engine).
#include <cmath>
#include <cstring>

#include "datatypes/float.h"
#include "datatypes/money.h"
#include "datatypes/money_math.h"
#include "datatypes/names.h"
#include "datatypes/pair_swapped.h"
#include "datatypes/registry.h"
#include "datatypes/tuple.h"
#include "datatypes/vector.h"
#include "runtime/fire.h"
#include "runtime/stack.h"

namespace zel::float_ {

namespace {

// The bit pattern that check_result answers for a remainder whose divisor is NaN or whose dividend
// is infinite or NaN.
constexpr u64 kQuietNaN = 0x7FF8000000000000ull;

Cell type_cell(u32 type) { return datatype::value(type); }

// Raises script invalid-type naming the datatype of `value` rather than the value itself.
[[noreturn]] void invalid_type(const Cell* value) {
  const Cell t = type_cell(type_of(value));
  fire(ErrorCategory::script, script_error::invalid_type, &t);
}

// integer! and char! keep their number as a signed 32-bit value in payload word 2; every other
// type that reaches here has the float layout and is read through get.
double number_of(const Cell* c) {
  switch (type_of(c)) {
    case TYPE_INTEGER: case TYPE_CHAR: return static_cast<i32>(c->data2);
    default: return get(c);
  }
}

// Maps a double to a key that grows with its value, so the gap between two keys counts the
// representable doubles between them. Negatives are two's-complement negated and positives get the
// top bit set; both -0.0 and +0.0 map to 2^63, and 1.0 and the next double up differ by 1.
u64 ordered_key(double v) {
  const u64 bits = bits_of(v);
  return (bits >> 63) ? (~bits + 1) : (bits | (1ull << 63));
}

// The money! comparison of a float: magnitudes the decimal engine cannot hold order past
// every amount.
i32 compare_money(double a, const Cell* b) {
  if (money::float_overflow_q(a)) return 1;
  if (money::float_underflow_q(a)) return -1;
  Cell m{};
  // A failed conversion raises script bad-make-arg with money! and the float boxed as a float!
  // cell; otherwise the result of money::compare_amounts_signed is answered as it is.
  if (money::from_float(a, true, m) != money::Status::ok) {
    const Cell t = type_cell(TYPE_MONEY);
    Cell f{};
    make_at(&f, a);
    fire(ErrorCategory::script, script_error::bad_make_arg, &t, &f);
  }
  return money::compare_amounts_signed(m, *b);
}

// With a NaN operand, ops 3 and 4 answer 1, ops 5 and 6 answer -1 and every other op answers 0, so
// a NaN never reaches the < and > tests.
i32 order(double a, double b, i32 op) {
  if (std::isnan(a) || std::isnan(b)) {
    if (op == 3 || op == 4) return 1;
    if (op == 5 || op == 6) return -1;
    return 0;
  }
  return a < b ? -1 : (a > b ? 1 : 0);
}

}  // namespace

// IEEE NaN test on the raw bits: all exponent bits set and a nonzero fraction, which leaves out
// the infinities.
bool nan_q(double value) {
  const u64 bits = bits_of(value);
  return (bits & 0x7FF0000000000000ull) == 0x7FF0000000000000ull && (bits & 0xFFFFFFFFFFFFFull);
}

bool special_q(double value) { return !std::isfinite(value); }

// Equal when identical, when the difference is below kEpsilon (an absolute test for values near
// zero), or when at most 10 representable doubles apart. Example: 1.0 and 1.0 + 8*2^-52 differ by
// 1.8e-16 * 8, more than kEpsilon, but are 8 keys apart, so they are equal. A NaN equals nothing,
// not even itself.
bool almost_equal(double a, double b) {
  if (nan_q(a) || nan_q(b)) return false;
  if (a == b) return true;
  if (std::fabs(a - b) < kEpsilon) return true;
  const u64 ka = ordered_key(a);
  const u64 kb = ordered_key(b);
  return (ka > kb ? ka - kb : kb - ka) <= 10;
}

bool almost_equal32(float a, float b) {
  if (a != a || b != b) return false;
  if (a == b) return true;
  u32 ba;
  u32 bb;
  std::memcpy(&ba, &a, sizeof ba);
  std::memcpy(&bb, &b, sizeof bb);
  const u32 ma = ba & 0x7FFFFFFF;
  const u32 mb = bb & 0x7FFFFFFF;
  // At the top of the float32 range (magnitude bits at or above 0x7F7FFFFF, which includes the
  // infinities), the signs must match and the magnitude bits must differ by less than 0x100000.
  if (ma >= 0x7F7FFFFF || mb >= 0x7F7FFFFF) {
    const u32 d = ma > mb ? ma - mb : mb - ma;
    return (ba >> 31) == (bb >> 31) && d < 0x100000;
  }
  // Signed magnitudes make the test work across zero: the smallest positive and negative
  // subnormals give keys 1 and -1, which are 2 apart and therefore equal.
  const i64 ka = (ba >> 31) ? -static_cast<i64>(ma) : static_cast<i64>(ma);
  const i64 kb = (bb >> 31) ? -static_cast<i64>(mb) : static_cast<i64>(mb);
  const i64 d = ka - kb;
  return d >= -10 && d <= 10;
}

// Applies the IEEE operation without checking operands, so overflow and division by zero give
// infinities or NaN.
double check_result(double a, double b, int op) {
  switch (op) {
    case ADD: return a + b;
    case SUBTRACT: return a - b;
    case MULTIPLY: return a * b;
    case DIVIDE: return a / b;
    // fmod handles a finite divisor, and a zero divisor gives NaN. An infinite divisor keeps a
    // finite dividend, so 5 with an infinite divisor gives 5.
    case REMAINDER:
      if (std::isfinite(b)) return std::fmod(a, b);
      if (std::isnan(b) || !std::isfinite(a)) return from_bits(kQuietNaN);
      return a;
    // Any other op code raises script cannot-use with the current call and float!.
    default: {
      const Cell call = stack::get_call();
      const Cell t = type_cell(TYPE_FLOAT);
      fire(ErrorCategory::script, script_error::cannot_use, &call, &t);
    }
  }
}

// Dispatches on the right operand. tuple!, money!, vector!, pair! and point operands hand the
// whole operation to their own type, while the float-layout and integer cases are computed here in
// the left argument cell.
Cell* do_math(int op) {
  Cell* left = stack::argument(0);
  Cell* right = stack::argument(1);
  const u32 tl = type_of(left);
  const u32 tr = type_of(right);
  switch (tr) {
    case TYPE_TUPLE: return tuple::do_math(op);
    case TYPE_MONEY: return money::do_math(op);
    case TYPE_VECTOR: return vector::do_math_scalar(op, right, left, true, left);
    // time! on the left with a pair or point is refused; otherwise the swapped-operand routine
    // does the work and the left argument cell is answered.
    case TYPE_PAIR: case TYPE_POINT2D: case TYPE_POINT3D:
      if (tl == TYPE_TIME) invalid_type(right);
      swapped::float_left(op);
      return left;
    case TYPE_INTEGER: case TYPE_FLOAT: case TYPE_PERCENT: case TYPE_TIME:
      break;
    // char! is used as its number, but only after integer! or float!; after time! or percent! it
    // is refused.
    case TYPE_CHAR:
      if (tl == TYPE_TIME || tl == TYPE_PERCENT) invalid_type(right);
      break;
    default:
      invalid_type(right);
  }
  // time! on either side wins, then percent! on the left; everything else, including integer! with
  // integer!, becomes float!. Example: percent! * integer! gives percent!, integer! * percent!
  // gives float!, and integer! + time! gives time!.
  const double result = check_result(number_of(left), number_of(right), op);
  u32 type = TYPE_FLOAT;
  if (tl == TYPE_TIME || tr == TYPE_TIME) type = TYPE_TIME;
  else if (tl == TYPE_PERCENT) type = TYPE_PERCENT;
  // The whole header is replaced by the bare type id, and set then writes only payload words 2-3.
  left->header = type;
  set(left, result);
  return left;
}

// For ops 2, 9 and 12, differing types answer 1 at once. Otherwise the right side is read as a
// number, money! goes through compare_money, and any other type answers -2.
i32 compare(Cell* value1, Cell* value2, i32 op) {
  const u32 t2 = type_of(value2);
  if ((op == 2 || op == 9 || op == 12) && type_of(value1) != t2) return 1;
  const double a = get(value1);
  double b;
  switch (t2) {
    case TYPE_INTEGER: b = static_cast<i32>(value2->data2); break;
    case TYPE_FLOAT: case TYPE_PERCENT: case TYPE_TIME: b = get(value2); break;
    case TYPE_MONEY: return compare_money(a, value2);
    default: return -2;
  }
  switch (op) {
    // Ops 0 and 1 use near-equality. Op 2 uses ==, where 0.0 equals -0.0 and a NaN equals nothing.
    // Op 9 compares the raw bits, where -0.0 and 0.0 differ and a NaN equals an identical NaN.
    case 0: case 1: return almost_equal(a, b) ? 0 : 1;
    case 2: return a == b ? 0 : 1;
    case 9: return bits_of(a) == bits_of(b) ? 0 : 1;
    default: return order(a, b, op);
  }
}

}  // namespace zel::float_
