// uppercase and lowercase (in place, through the case folding), and the constructors as-pair,
// as-point2D, as-point3D and as-money, which build a composite scalar in arguments[0].
#include <cmath>
#include <cstring>

#include "datatypes/money.h"
#include "datatypes/money_currencies.h"
#include "evaluator/number_args.h"
#include "evaluator/value_natives.h"
#include "runtime/case_folding.h"
#include "runtime/fire.h"
#include "runtime/stack.h"
#include "runtime/symbols.h"

namespace zel::natives {

namespace {

// A pair coordinate: an integer!, or a float! truncated toward zero. A float that is NaN, an
// infinity or outside the 32-bit range has no coordinate and raises `invalid-arg`.
i32 as_pair_value(const Cell* c) {
  if (type_of(c) == TYPE_INTEGER) return static_cast<i32>(c->data2);
  const double v = numbers::float_of(c);
  if (!(v > -2147483649.0 && v < 2147483648.0)) {
    fire(ErrorCategory::script, script_error::invalid_arg, c);
  }
  return static_cast<i32>(std::trunc(v));
}

u32 float32_part(const Cell* c) {
  const float f = type_of(c) == TYPE_INTEGER ? static_cast<float>(static_cast<i32>(c->data2))
                                             : static_cast<float>(numbers::float_of(c));
  u32 bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

void as_point(i32 n) {
  Cell* const args = stack::arguments();
  u32 parts[3] = {0, 0, 0};
  for (i32 k = 0; k < n; ++k) parts[k] = float32_part(&args[k]);
  args[0] = Cell{n == 2 ? TYPE_POINT2D : TYPE_POINT3D, parts[0], parts[1], parts[2]};
  stack::keep();
}

}  // namespace

void uppercase_star(bool, const i32* refinements) {
  case_::change_value(stack::arguments(), refinements[0], true);
  stack::keep();
}

void lowercase_star(bool, const i32* refinements) {
  case_::change_value(stack::arguments(), refinements[0], false);
  stack::keep();
}

void as_pair_star(bool, const i32*) {
  Cell* const args = stack::arguments();
  const i32 x = as_pair_value(&args[0]);
  const i32 y = as_pair_value(&args[1]);
  args[0] = Cell{TYPE_PAIR, 0, static_cast<u32>(x), static_cast<u32>(y)};
  stack::keep();
}

void as_point2D_star(bool, const i32*) { as_point(2); }
void as_point3D_star(bool, const i32*) { as_point(3); }

void as_money_star(bool, const i32*) {
  Cell* const args = stack::arguments();
  const i32 index = money::find_currency(static_cast<i32>(args[0].data2));
  if (index < 0) fire(ErrorCategory::script, script_error::bad_denom, &args[0]);
  Cell m{};
  if (type_of(&args[1]) == TYPE_INTEGER) {
    m = money::from_integer(static_cast<i32>(args[1].data2));
  } else {
    money::raise(money::from_float(numbers::float_of(&args[1]), false, m), &args[1]);
  }
  money::set_currency(m, static_cast<u8>(index));
  args[0] = m;
  stack::keep();
}

}  // namespace zel::natives
