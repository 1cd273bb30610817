// point2D! and point3D!: arithmetic in float64 rounded to float32, comparison and rounding.
#include <cmath>
#include <cstring>

#include "datatypes/float.h"
#include "datatypes/integer.h"
#include "datatypes/point.h"
#include "datatypes/point_cells.h"
#include "datatypes/registry.h"
#include "runtime/fire.h"
#include "runtime/stack.h"

namespace zel::point {

namespace {

// Holds up to three components in one fixed array. Entries beyond a point's dimensions stay 0, and
// the loops below stop at dims_of before reaching them.
struct Components {
  float v[3] = {0, 0, 0};
};

// Marked noreturn so that the default branch of operands() needs no return statement after it. The
// error carries the operand's datatype value.
[[noreturn]] void invalid_type(const Cell* operand) {
  const Cell type = datatype::value(type_of(operand));
  fire(ErrorCategory::script, script_error::invalid_type, &type);
}

// The components of a point of `type`, or of a pair when `type` is point2D!; false otherwise.
bool components_of(u32 type, const Cell* c, Components& out) {
  // A cell of the exact point type gives only its first dims_of(type) components; for point2D! the
  // third entry keeps its 0.
  if (type_of(c) == type) {
    for (int i = 0; i < dims_of(type); ++i) out.v[i] = component(c, i);
    return true;
  }
  // A pair! is accepted only beside point2D!. Its two 32-bit integers in data2 and data3 become
  // floats, e.g. the pair 3x-4 gives 3.0 and -4.0.
  if (type == TYPE_POINT2D && type_of(c) == TYPE_PAIR) {
    out.v[0] = static_cast<float>(static_cast<i32>(c->data2));
    out.v[1] = static_cast<float>(static_cast<i32>(c->data3));
    return true;
  }
  return false;
}

// The per-component operands of arithmetic with a point of `type`.
Components operands(u32 type, const Cell* right) {
  Components r;
  // A point or matching pair supplies one operand per component. A number is broadcast to all
  // three entries instead, so a point plus the integer 2 adds 2.0 to each component. Any other
  // type fires invalid_type.
  if (components_of(type, right, r)) return r;
  switch (type_of(right)) {
    case TYPE_INTEGER: case TYPE_FLOAT: case TYPE_PERCENT: {
      const float f = number_of(right);
      r.v[0] = r.v[1] = r.v[2] = f;
      return r;
    }
    default: invalid_type(right);
  }
}

i32 sign_of(float d) { return d < 0 ? -1 : (d > 0 ? 1 : 0); }

// The first component whose difference is not almost zero decides the sign. For (1, 5) against (1,
// 2), x gives 0 and y gives 3, so the result is 1.
i32 order(int dims, const Components& a, const Components& b) {
  float d = 0;
  for (int i = 0; i < dims; ++i) {
    d = a.v[i] - b.v[i];
    if (!float_::almost_equal32(d, 0.0f)) break;
  }
  return sign_of(d);
}

// The magnitude of a rounding unit, and whether the rounded component is truncated to a whole
// 32-bit value afterwards.
struct Unit {
  double value;
  bool integer;
};

// An integer! scale is read as an i32 from data2; every other scale is read as a float64. The
// magnitude is taken, so the scales -2 and 2 round alike.
Unit unit_of(const Cell* scale) {
  if (type_of(scale) == TYPE_INTEGER) {
    return {std::fabs(static_cast<double>(static_cast<i32>(scale->data2))), true};
  }
  return {std::fabs(float_::get(scale)), false};
}

// The rounding unit of component i: per component for pair and point scales.
Unit component_unit(const Cell* scale, int i) {
  // With no scale, components round to whole units of 1.0 but are not truncated, so they stay
  // floats.
  if (!stack::present_q(scale)) return {1.0, false};
  switch (type_of(scale)) {
    case TYPE_INTEGER: case TYPE_FLOAT: case TYPE_PERCENT: case TYPE_TIME:
      return unit_of(scale);
    case TYPE_PAIR: {
      // A pair has no third entry, so a 3D point's z gets unit 0 and is left as it is.
      if (i == 2) return {0.0, false};
      const i32 n = static_cast<i32>(i == 0 ? scale->data2 : scale->data3);
      return {std::fabs(static_cast<double>(n)), true};
    }
    case TYPE_POINT2D: case TYPE_POINT3D:
      // A point2D! scale on a point3D! value likewise leaves z unrounded.
      if (i >= dims_of(type_of(scale))) return {0.0, false};
      return {std::fabs(static_cast<double>(component(scale, i))), false};
    // Any other scale type fires not_related, naming the current call and the scale's datatype.
    default: {
      const Cell call = stack::get_call();
      const Cell type = datatype::value(type_of(scale));
      fire(ErrorCategory::script, script_error::not_related, &call, &type);
    }
  }
}

}  // namespace

// The left point, argument 0, is changed in place and returned. Each component is computed in
// float64 by check_result and then narrowed to float32; adding 2 to (1.5, 2.5) gives (3.5, 4.5).
Cell* do_math(u32 type, int op) {
  Cell* left = stack::argument(0);
  const Components r = operands(type, stack::argument(1));
  for (int i = 0; i < dims_of(type); ++i) {
    const double x = float_::check_result(component(left, i), r.v[i], op);
    set_component(left, i, static_cast<float>(x));
  }
  return left;
}

// Returns -2 when value2 is neither the same point type nor, for point2D!, a pair; otherwise 0 for
// equal and 1 for unequal. Ops 0 and 1 compare loosely with almost_equal32, op 2 uses ==, and op 9
// compares bits, so 0.0 and -0.0 differ under op 9. Every other op returns the sign from order().
i32 compare(u32 type, Cell* value1, Cell* value2, i32 op) {
  Components a;
  Components b;
  components_of(type, value1, a);
  if (!components_of(type, value2, b)) return -2;
  const int dims = dims_of(type);
  bool same = true;
  for (int i = 0; i < dims; ++i) {
    switch (op) {
      case 0: case 1: same = same && float_::almost_equal32(a.v[i], b.v[i]); break;
      case 2: same = same && a.v[i] == b.v[i]; break;
      case 9: same = same && std::memcmp(&a.v[i], &b.v[i], sizeof(float)) == 0; break;
      default: return order(dims, a, b);
    }
  }
  return same ? 0 : 1;
}

// A money! scale is refused before any component changes.
Cell* round(Cell* value, Cell* scale, const RoundModes& modes) {
  if (stack::present_q(scale) && type_of(scale) == TYPE_MONEY) {
    const Cell call = stack::get_call();
    const Cell type = datatype::value(TYPE_MONEY);
    fire(ErrorCategory::script, script_error::not_related, &call, &type);
  }
  const int dims = dims_of(type_of(value));
  for (int i = 0; i < dims; ++i) {
    const Unit unit = component_unit(scale, i);
    // A zero unit has no multiples to round to: the component stays.
    if (unit.value == 0.0) continue;
    double r = float_::round_to_unit(component(value, i), unit.value, modes);
    // An integer unit truncates the rounded value toward zero into 32 bits; out-of-range values
    // become -2147483648.
    if (unit.integer) r = point_float::truncate(r);
    set_component(value, i, static_cast<float>(r));
  }
  return value;
}

// The integer n, read from data2 of argument 1, is divided by each component of the point in
// argument 0, and the remainder is written back in place. For example, 7 with (2.0, 3.0) gives
// (1.0, 1.0).
Cell* remainder_of_integer() {
  Cell* p = stack::argument(0);
  const double n = static_cast<i32>(stack::argument(1)->data2);
  for (int i = 0; i < dims_of(type_of(p)); ++i) {
    const double r = float_::check_result(n, component(p, i), integer::REMAINDER);
    set_component(p, i, static_cast<float>(r));
  }
  return p;
}

}  // namespace zel::point
