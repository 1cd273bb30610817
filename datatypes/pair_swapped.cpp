// Swapped arithmetic of numbers with pairs, points and tuples (see the header).
#include "datatypes/pair_swapped.h"

#include "datatypes/integer.h"
#include "datatypes/names.h"
#include "datatypes/pair.h"
#include "datatypes/point.h"
#include "datatypes/registry.h"
#include "datatypes/tuple.h"
#include "runtime/fire.h"
#include "runtime/stack.h"

namespace zel::swapped {

namespace {

Cell* arg(i32 i) { return stack::argument(i); }

// The error names the action ("subtract" for the subtract op, "divide" for any other) and the
// given datatype.
[[noreturn]] void not_related(int op, u32 type) {
  const Cell word = names::word(op == integer::SUBTRACT ? "subtract" : "divide");
  const Cell t = datatype::value(type);
  fire(ErrorCategory::script, script_error::not_related, &word, &t);
}

void swap_operands() {
  const Cell left = *arg(0);
  *arg(0) = *arg(1);
  *arg(1) = left;
}

Cell* math_of(u32 type, int op) {
  switch (type) {
    case TYPE_PAIR: return pair::do_math(op);
    case TYPE_POINT2D: return point2D::do_math(op);
    case TYPE_POINT3D: return point3D::do_math(op);
    // Every other type, tuple! included, goes to tuple! arithmetic.
    default: return tuple::do_math(op);
  }
}

Cell* negate(Cell* value) {
  switch (type_of(value)) {
    case TYPE_PAIR: return pair::negate(value);
    case TYPE_POINT2D: return point2D::negate(value);
    // Only pair and point2D are matched; any other type is negated as point3D.
    default: return point3D::negate(value);
  }
}

}  // namespace

void integer_left(int op) {
  const u32 type = type_of(arg(1));
  // Checked before the swap, while the integer is still at the arguments base.
  if (op == integer::DIVIDE || (type == TYPE_TUPLE && op == integer::SUBTRACT)) {
    not_related(op, TYPE_INTEGER);
  }
  swap_operands();
  // Remainder does not commute, so each lane type divides the integer, now at arguments[1], by
  // each lane instead of running its own remainder.
  if (op == integer::REMAINDER) {
    if (type == TYPE_PAIR) pair::remainder_of_integer();
    else if (type == TYPE_TUPLE) tuple::remainder_of_integer();
    else point::remainder_of_integer();
    return;
  }
  if (op == integer::SUBTRACT) {
    // n minus a value is computed as the negated value plus n: 10 - 2x3 becomes -2x-3 + 10, giving
    // 8x7.
    negate(arg(0));
    op = integer::ADD;
  }
  math_of(type, op);
}

void float_left(int op) {
  const u32 type = type_of(arg(1));
  if (op == integer::SUBTRACT || op == integer::DIVIDE) not_related(op, type);
  swap_operands();
  math_of(type, op);
}

}  // namespace zel::swapped
