// pair!: arithmetic by the 32-bit integer rules with promotion to point2D!, and rounding by the
// integer! rounding of each coordinate.
#include <cmath>

#include "datatypes/actions.h"
#include "datatypes/float.h"
#include "datatypes/integer.h"
#include "datatypes/pair.h"
#include "datatypes/pair_actions.h"
#include "datatypes/point.h"
#include "datatypes/point_float.h"
#include "datatypes/registry.h"
#include "runtime/fire.h"
#include "runtime/stack.h"

namespace zel::pair {

namespace {

Cell* arg(i32 i) { return stack::argument(i); }

// The operand is copied into a local cell and handed to the script invalid-arg error; the call
// does not return.
[[noreturn]] void invalid_arg(const Cell* operand) {
  const Cell o = *operand;
  fire(ErrorCategory::script, script_error::invalid_arg, &o);
}

// The pair times or divided by a float, as a point2D!.
Cell* scale_by(Cell* left, double f, bool divide) {
  // The coordinates are widened to double, so the product or quotient is taken in double and
  // narrowed to float32 once: 3x4 times 0.5 gives the point (1.5, 2.0), written over the left
  // argument cell.
  const double x = x_of(left);
  const double y = y_of(left);
  return point2D::make_at(left, static_cast<float>(divide ? x / f : x * f),
                          static_cast<float>(divide ? y / f : y * f));
}

// The operation redone in float32 on the coordinates as they were.
Cell* promote(i32 x, i32 y, i32 rx, i32 ry, int op) {
  // Both argument cells are rewritten as points. The left gets the original coordinates as
  // float32, so 2147483647 becomes 2147483648.0. The right may hold a pair, integer, float or
  // percent, so it is cleared to a point2D! cell before rx and ry go in.
  point2D::make_at(arg(0), static_cast<float>(x), static_cast<float>(y));
  *arg(1) = Cell{TYPE_POINT2D, 0, 0, 0};
  point2D::make_at(arg(1), static_cast<float>(rx), static_cast<float>(ry));
  // point2D! arithmetic then reads both argument cells again and runs the same op code.
  return point2D::do_math(op);
}

// The integer of a pair coordinate rounded by integer! rounding: floats come back truncated.
i32 round_coordinate(i32 n, Cell* scale, const RoundModes& modes) {
  // integer! rounding needs an integer cell on the stack, so the coordinate is boxed and pushed,
  // and popped again after the result is read.
  const Cell value{TYPE_INTEGER, 0, static_cast<u32>(n), 0};
  Cell* v = stack::push(&value);
  actions::lookup<&ActionRow::round>(TYPE_INTEGER)(v, scale, modes);
  const i32 r = type_of(v) == TYPE_INTEGER ? integer::get(v)
                                           : point_float::truncate(float_::get(v));
  stack::pop(1);
  return r;
}

}  // namespace

// For example, 2x3 * 4 gives 8x12, and 2x3 + 1.9 adds the truncated 1 for 3x4. With 6x7 / 2, x
// gives 3, but 7 / 2 needs a fraction, so the whole pair becomes the point (3.0, 3.5).
Cell* do_math(int op) {
  Cell* left = arg(0);
  Cell* right = arg(1);
  i32 rx = 0;
  i32 ry = 0;
  switch (type_of(right)) {
    case TYPE_PAIR: rx = x_of(right); ry = y_of(right); break;
    case TYPE_INTEGER: rx = ry = integer::get(right); break;
    // A point operand turns the left pair into a point first, so the point rules decide the whole
    // operation.
    case TYPE_POINT2D:
      to_point2D(0);
      return point2D::do_math(op);
    case TYPE_FLOAT: case TYPE_PERCENT: {
      const double f = float_::get(right);
      // Division by a float or percent always gives a point, and only NaN is refused; the other
      // ops refuse any non-finite operand.
      if (op == integer::DIVIDE) {
        if (std::isnan(f)) invalid_arg(right);
        return scale_by(left, f, true);
      }
      if (!std::isfinite(f)) invalid_arg(right);
      if (op == integer::MULTIPLY) return scale_by(left, f, false);
      // Ops other than multiply and divide use the float truncated toward zero as one integer for
      // both coordinates.
      rx = ry = point_float::truncate(f);
      break;
    }
    default: {
      const Cell type = datatype::value(type_of(right));
      fire(ErrorCategory::script, script_error::invalid_type, &type);
    }
  }
  const i32 x = x_of(left);
  const i32 y = y_of(left);
  // integer::do_math_op reports a result that cannot stay a 32-bit integer by changing the type of
  // this scratch cell, and then the op is redone in float32.
  Cell scratch{TYPE_INTEGER, 0, 0, 0};
  const i32 nx = integer::do_math_op(x, rx, op, &scratch);
  if (type_of(&scratch) != TYPE_INTEGER) return promote(x, y, rx, ry, op);
  const i32 ny = integer::do_math_op(y, ry, op, &scratch);
  if (type_of(&scratch) != TYPE_INTEGER) return promote(x, y, rx, ry, op);
  // The left cell is written only after both coordinates stayed integers, so a promotion caused by
  // y still sees the original x.
  left->data2 = static_cast<u32>(nx);
  left->data3 = static_cast<u32>(ny);
  return left;
}

Cell* remainder_of_integer() {
  Cell* p = arg(0);
  // After the swap the pair is at arguments[0] and n at arguments[1], so 7 by 2x3 gives 1x1. No
  // scratch cell is passed, so this path never promotes.
  const i32 n = integer::get(arg(1));
  const i32 x = integer::do_math_op(n, x_of(p), integer::REMAINDER, nullptr);
  const i32 y = integer::do_math_op(n, y_of(p), integer::REMAINDER, nullptr);
  p->data2 = static_cast<u32>(x);
  p->data3 = static_cast<u32>(y);
  return p;
}

namespace action {

Cell* add() { return pair::do_math(integer::ADD); }
Cell* subtract() { return pair::do_math(integer::SUBTRACT); }
Cell* multiply() { return pair::do_math(integer::MULTIPLY); }
Cell* divide() { return pair::do_math(integer::DIVIDE); }
Cell* remainder() { return pair::do_math(integer::REMAINDER); }
Cell* and_tilde() { return pair::do_math(integer::AND); }
Cell* or_tilde() { return pair::do_math(integer::OR); }
Cell* xor_tilde() { return pair::do_math(integer::XOR); }

Cell* round(Cell* value, Cell* scale, const RoundModes& modes) {
  // A money scale is refused with script not-related, naming the current call and money!.
  const bool present = stack::present_q(scale);
  if (present && type_of(scale) == TYPE_MONEY) {
    const Cell call = stack::get_call();
    const Cell type = datatype::value(TYPE_MONEY);
    fire(ErrorCategory::script, script_error::not_related, &call, &type);
  }
  const Cell s = present ? *scale : Cell{TYPE_NONE, 0, 0, 0};
  // A pair scale rounds x to its x and y to its y; any other scale is used as it is for both
  // coordinates.
  const bool per_coordinate = present && type_of(&s) == TYPE_PAIR;
  i32 coordinates[2] = {x_of(value), y_of(value)};
  for (int i = 0; i < 2; ++i) {
    // Without a scale the original argument cell is passed on, so integer! rounding still sees it
    // as absent.
    Cell* unit = scale;
    if (present) {
      const Cell own{TYPE_INTEGER, 0, i == 0 ? s.data2 : s.data3, 0};
      unit = stack::push(per_coordinate ? &own : &s);
    }
    coordinates[i] = round_coordinate(coordinates[i], unit, modes);
    if (present) stack::pop(1);
  }
  value->data2 = static_cast<u32>(coordinates[0]);
  value->data3 = static_cast<u32>(coordinates[1]);
  return value;
}

}  // namespace action

}  // namespace zel::pair
