// vector! arithmetic (vector with vector, vector with number, number with vector) and
// comparison.
#include <algorithm>
#include <cmath>

#include "datatypes/point_float.h"
#include "datatypes/registry.h"
#include "datatypes/series.h"
#include "datatypes/vector.h"
#include "datatypes/vector_elements.h"
#include "runtime/fire.h"
#include "runtime/roots.h"
#include "runtime/stack.h"

namespace zel::vector {

using namespace detail;

namespace {

// The order matters: REMAINDER is the last arithmetic operation, so op > REMAINDER picks out the
// bitwise ones. The values match the indices the action wrappers pass.
enum Op : int { ADD = 0, SUBTRACT, MULTIPLY, DIVIDE, REMAINDER, OR, AND, XOR };

// 32-bit integer arithmetic that wraps instead of promoting.
i32 int_op(i32 a, i32 b, int op) {
  // Add, subtract and multiply wrap through u32, so INT32_MAX + 1 gives INT32_MIN.
  const u32 ua = static_cast<u32>(a);
  const u32 ub = static_cast<u32>(b);
  switch (op) {
    case ADD:
      return static_cast<i32>(ua + ub);
    case SUBTRACT:
      return static_cast<i32>(ua - ub);
    case MULTIPLY:
      return static_cast<i32>(ua * ub);
    case DIVIDE:
    case REMAINDER:
      if (b == 0) fire(ErrorCategory::math, math_error::zero_divide);
      // A divisor of -1 is handled first: the remainder is always 0, and INT32_MIN / -1 does not
      // fit in i32, so that case raises overflow.
      if (b == -1) {
        if (op == REMAINDER) return 0;
        if (a == INT32_MIN) fire(ErrorCategory::math, math_error::overflow);
      }
      // Division truncates toward zero, so -7 / 2 is -3 and -7 % 2 is -1.
      return op == DIVIDE ? a / b : a % b;
    case OR:
      return a | b;
    case AND:
      return a & b;
    default:
      return a ^ b;
  }
}

// Float division follows IEEE, so dividing by zero gives an infinity or NaN and raises nothing.
double float_op(double a, double b, int op) {
  switch (op) {
    case ADD:
      return a + b;
    case SUBTRACT:
      return a - b;
    case MULTIPLY:
      return a * b;
    case DIVIDE:
      return a / b;
    case REMAINDER:
      // A NaN divisor gives NaN. An infinite divisor leaves a finite dividend as it is (5 stays 5)
      // and turns an infinite dividend into NaN.
      if (std::isnan(b)) return std::nan("");
      if (std::isinf(b)) return std::isfinite(a) ? a : std::nan("");
      return std::fmod(a, b);
    default: {
      // Bitwise operations on floats raise cannot-use with the current call and float!.
      const Cell call = stack::get_call();
      const Cell type_value = datatype::value(TYPE_FLOAT);
      fire(ErrorCategory::script, script_error::cannot_use, &call, &type_value);
    }
  }
}

// A char! scalar counts by its code point, as an integer! by its value.
bool integral_q(const Cell* number) {
  return type_of(number) == TYPE_INTEGER || type_of(number) == TYPE_CHAR;
}

// Bitwise operations count as commutative as well.
bool commutative_q(int op) { return op != SUBTRACT && op != DIVIDE && op != REMAINDER; }

// Applies the operation to every element from the head with the number, in place; with
// `number_left` the number is the left operand.
void apply_number(Cell* v, const Cell* number, int op, bool number_left) {
  const bool floats = float_type_q(v->data3);
  const i32 width = width_of(v);
  const i32 head = head_of(v);
  const i32 n = count_of(v);
  if (floats) {
    // An integral number is widened from its 32-bit payload; a float or percent number uses its
    // float64 bits.
    const double k = integral_q(number) ? static_cast<i32>(number->data2) : float_of(number);
    // The check runs once before the loop, so even an empty vector raises for a bitwise operation.
    if (op > REMAINDER) float_op(0, k, op);  // raises cannot-use
    for (i32 i = head; i < n; ++i) {
      const double e = read_float(element_at(v, i), width);
      write_float(element_at(v, i), width, number_left ? float_op(k, e, op) : float_op(e, k, op));
    }
    return;
  }
  // For integer and char vectors, a float or percent number is first made an i32 through
  // point_float::truncate.
  const i32 k = integral_q(number) ? static_cast<i32>(number->data2)
                                   : point_float::truncate(float_of(number));
  // With the vector on the left, adding or subtracting 0 and multiplying or dividing by 1 change
  // nothing, so the loop is skipped.
  const bool identity = !number_left && (((op == ADD || op == SUBTRACT) && k == 0) ||
                                         ((op == MULTIPLY || op == DIVIDE) && k == 1));
  if (identity) return;
  for (i32 i = head; i < n; ++i) {
    // Results are stored at the element width, so in an 8-bit vector 100 + 100 stores 200, which
    // reads back as -56.
    const i32 e = static_cast<i32>(read_element(element_at(v, i), width, v->data3));
    write_int(element_at(v, i), width, number_left ? int_op(k, e, op) : int_op(e, k, op));
  }
}

// Both vectors must have the same element type. The result has as many elements as the shorter run
// from each head, at the wider of the two widths, and each operand is read at its own width. For
// example, 3 elements at width 1 with 5 at width 2 give 3 elements at width 2.
Cell* vector_with_vector(Cell* a, Cell* b, int op, Cell* result) {
  if (a->data3 != b->data3) fire(ErrorCategory::script, script_error::not_same_type);
  Cell left = *a;
  Cell right = *b;
  const CellRoot keep_left(left);
  const CellRoot keep_right(right);
  const i32 ha = head_of(&left);
  const i32 hb = head_of(&right);
  const i32 n = std::min(count_of(&left) - ha, count_of(&right) - hb);
  const i32 width = std::max(width_of(&left), width_of(&right));
  Cell* made = make_at(stack::alloc_slot(), n, left.data3, width);
  const bool floats = float_type_q(left.data3);
  for (i32 i = 0; i < n; ++i) {
    const addr_t pa = element_at(&left, ha + i);
    const addr_t pb = element_at(&right, hb + i);
    const addr_t out = element_at(made, i);
    if (floats) {
      write_float(out, width,
                  float_op(read_float(pa, width_of(&left)), read_float(pb, width_of(&right)), op));
    } else {
      write_int(out, width,
                int_op(static_cast<i32>(read_element(pa, width_of(&left), left.data3)),
                       static_cast<i32>(read_element(pb, width_of(&right), right.data3)), op));
    }
  }
  // make_at returns an empty vector, so the tail is moved to cover the n elements just written.
  SeriesBuffer* s = memory::series_of(made->data2);
  s->tail = s->offset + static_cast<u32>(n * width);
  *result = *made;
  stack::pop(1);
  return result;
}

}  // namespace

Cell* do_math_scalar(int op, Cell* vector, Cell* number, bool number_left, Cell* result) {
  const u32 t = type_of(number);
  if (t != TYPE_INTEGER && t != TYPE_CHAR && t != TYPE_FLOAT && t != TYPE_PERCENT) {
    fire(ErrorCategory::internal, internal_error::not_done);
  }
  const Cell k = *number;
  // Only a number on the left of subtract, divide or remainder needs a new vector. A number on the
  // left of a commutative operation gives the same result either way, so it takes the in-place
  // path with number_left false. That path changes the buffer that the local copy shares.
  if (number_left && !commutative_q(op)) {
    Cell* copy = series::copy(vector, stack::alloc_slot(), nullptr, false, nullptr);
    apply_number(copy, &k, op, true);
    *result = *copy;
    stack::pop(1);
    return result;
  }
  Cell v = *vector;
  apply_number(&v, &k, op, false);
  *result = v;
  return result;
}

// The result goes into the left argument's slot. A vector on the right is combined element by
// element; anything else is a scalar, and do_math_scalar raises not-done unless it is a number.
Cell* do_math(int op) {
  Cell* left = stack::argument(0);
  Cell* right = stack::argument(1);
  if (type_of(right) == TYPE_VECTOR) return vector_with_vector(left, right, op, left);
  return do_math_scalar(op, left, right, false, left);
}

i32 compare(Cell* value1, Cell* value2, i32 op) {
  // A non-vector second value answers -2 without comparing anything.
  if (type_of(value2) != TYPE_VECTOR) return -2;
  if (value1->data3 != value2->data3) fire(ErrorCategory::script, script_error::not_same_type);
  const bool same = value1->data2 == value2->data2 && value1->data1 == value2->data1;
  // Op 9 answers only whether both cells share the node and the head index: 0 if they do, -1 if
  // not.
  if (op == 9) return same ? 0 : -1;
  const i32 ha = head_of(value1);
  const i32 hb = head_of(value2);
  const i32 la = count_of(value1) - ha;
  const i32 lb = count_of(value2) - hb;
  const bool equality = op == 0 || op == 1 || op == 2 || op == 12;
  // For ops 0, 1, 2 and 12, identical cells answer 0 and runs of different lengths answer 1 at
  // once, without reading any elements.
  if (equality && same) return 0;
  if (equality && la != lb) return 1;
  const bool floats = float_type_q(value1->data3);
  for (i32 i = 0; i < std::min(la, lb); ++i) {
    const addr_t pa = element_at(value1, ha + i);
    const addr_t pb = element_at(value2, hb + i);
    // Float elements compare as doubles, so a NaN is neither smaller nor larger and the loop moves
    // on.
    if (floats) {
      const double a = read_float(pa, width_of(value1));
      const double b = read_float(pb, width_of(value2));
      if (a < b) return -1;
      if (a > b) return 1;
    } else {
      const i64 a = read_element(pa, width_of(value1), value1->data3);
      const i64 b = read_element(pb, width_of(value2), value2->data3);
      if (a != b) return a < b ? -1 : 1;
    }
  }
  // When all shared elements match, the shorter run is the smaller, so [1 2] against [1 2 3] gives
  // -1.
  if (la == lb) return 0;
  return la < lb ? -1 : 1;
}

}  // namespace zel::vector
