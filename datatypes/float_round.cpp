// float! rounding: to a unit (1.0, one percent for percent!, or the /to scale), with the six
// tie and direction modes, exact for units down to the smallest subnormal.
#include <cfloat>
#include <cmath>

#include "datatypes/float.h"
#include "datatypes/registry.h"
#include "runtime/fire.h"
#include "runtime/stack.h"

namespace zel::float_ {

namespace {

// Reads the /to scale as a double: integer! from its signed payload word, float-layout types from
// words 2-3. Any other type raises script invalid-arg with the scale.
double scale_number(const Cell* scale) {
  switch (type_of(scale)) {
    case TYPE_INTEGER: return static_cast<i32>(scale->data2);
    case TYPE_FLOAT: case TYPE_PERCENT: case TYPE_TIME: return get(scale);
    default: {
      const Cell s = *scale;
      fire(ErrorCategory::script, script_error::invalid_arg, &s);
    }
  }
}

// The direction modes down, floor and ceiling are checked first. Otherwise a tie is found by
// comparing the magnitude with its floor + 0.5. Example: 2.5 is a tie and gives 2 with even or
// half_down, 3 with half_ceiling and 3 by default; -2.5 with half_ceiling gives -2.
double round_whole(double x, const RoundModes& m) {
  if (m.down) return std::trunc(x);
  if (m.floor) return std::floor(x);
  if (m.ceiling) return std::ceil(x);
  const double magnitude = std::fabs(x);
  const double half = std::floor(magnitude) + 0.5;
  const double away = std::copysign(std::ceil(magnitude), x);
  const double toward = std::trunc(x);
  if (magnitude > half) return away;
  if (magnitude < half) return toward;
  if (m.even) return std::fmod(std::floor(magnitude), 2.0) == 0 ? toward : away;
  if (m.half_down) return toward;
  if (m.half_ceiling) return std::ceil(x);
  return away;
}

// NaN and values outside the int32 range become INT32_MIN; the rest truncate toward zero.
i32 truncate_to_integer(double r) {
  if (!(r > -2147483649.0 && r < 2147483648.0)) return INT32_MIN;
  return static_cast<i32>(r);
}

}  // namespace

double round_to_unit(double v, double u, const RoundModes& m) {
  if (std::fabs(v) * 0x1p-53 > u || std::isnan(v)) return v;
  // A whole unit divides, rounds and multiplies back. Example: 17 to unit 5 gives round(3.4) * 5 =
  // 15.
  if (u >= 1.0) {
    const double r = round_whole(v / u, m) * u;
    if (std::fabs(r) == DBL_MAX) fire(ErrorCategory::math, math_error::overflow);
    return r;
  }
  // A fractional unit goes through its reciprocal, so 1.26 to unit 0.1 gives round(12.6) / 10 =
  // 1.3. When the unit's exponent is at most -1022, the unit and v are scaled up first so that 1/u
  // stays finite, and the result is scaled back with ldexp.
  int e = 0;
  const double mantissa = std::frexp(u, &e);
  const bool tiny = e <= -1022;
  if (tiny) {
    u = mantissa;
    v = std::ldexp(v, -e);
  }
  const double r = round_whole(v * (1.0 / u), m) / (1.0 / u);
  return tiny ? std::ldexp(r, e) : r;
}

Cell* round(Cell* value, Cell* scale, const RoundModes& modes) {
  // A money! scale is refused with script not-related.
  const bool to = stack::present_q(scale);
  if (to && type_of(scale) == TYPE_MONEY) {
    const Cell call = stack::get_call();
    const Cell t = datatype::value(TYPE_MONEY);
    fire(ErrorCategory::script, script_error::not_related, &call, &t);
  }
  const bool percent = type_of(value) == TYPE_PERCENT;
  const double v = get(value);
  // percent! rounds to 0.01 of its stored number by default, and a /to scale is divided by 100 for
  // it. The sign of the scale is ignored.
  double u = percent ? 0.01 : 1.0;
  if (to) u = std::fabs(scale_number(scale)) / (percent ? 100.0 : 1.0);
  // A value without fractional digits at this unit, and a zero unit, leave it as it is.
  if (std::fabs(v) * 0x1p-53 > u || u == 0.0) return value;
  const double r = round_to_unit(v, u, modes);
  // Without /to the type stays the same. An integer! scale turns the result into a truncated
  // integer! (INT32_MIN when out of range). Any other scale gives the result the scale's type, so
  // round/to 1.26 0.1 gives the float 1.3.
  if (!to) {
    set(value, r);
  } else if (type_of(scale) == TYPE_INTEGER) {
    *value = Cell{TYPE_INTEGER, 0, static_cast<u32>(truncate_to_integer(r)), 0};
  } else {
    value->header = type_of(scale);
    set(value, r);
  }
  return value;
}

}  // namespace zel::float_
