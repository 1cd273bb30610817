// The numeric natives: sign tests, zero?, NaN?, shift, to-hex, trigonometry in degrees (or
// radians), logarithms, exp and square-root. Floating-point never traps: domain errors give NaN
// or infinities.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "datatypes/money_math.h"
#include "datatypes/tuple.h"
#include "evaluator/number_args.h"
#include "evaluator/value_natives.h"
#include "runtime/fire.h"
#include "runtime/runtime_math.h"
#include "runtime/stack.h"
#include "runtime/symbols.h"

namespace zel::natives {

using numbers::float_of;
using numbers::set_float;

namespace {

constexpr double kPi = 3.141592653589793;
// A result whose magnitude is below this is forced to zero, so sine of pi in radians (about
// 1.2e-16) answers exactly 0.0.
constexpr double kSnap = 2.220446049250313e-16;  // 2^-52

// Each setter below writes the result over the first argument and then calls stack::keep, the same
// ending as max_star and to_hex_star.
Cell* arg0() { return stack::arguments(); }

void set_logic(bool v) {
  *arg0() = Cell{TYPE_LOGIC, v ? 1u : 0u, 0, 0};
  stack::keep();
}

void set_integer(i32 v) {
  *arg0() = Cell{TYPE_INTEGER, 0, static_cast<u32>(v), 0};
  stack::keep();
}

void set_result(double v) {
  set_float(arg0(), v);
  stack::keep();
}

// The sign of a number!, money! or time! value: -1, 0 or 1 (NaN and -0.0 give 0).
i32 sign_of(const Cell* v) {
  switch (type_of(v)) {
    case TYPE_MONEY: return money::sign_q(*v);
    case TYPE_INTEGER: {
      const i32 n = static_cast<i32>(v->data2);
      // The two comparisons give -1, 0 or 1 without branches; for a double NaN both are false, and
      // -0.0 equals neither, so both give 0.
      return (n > 0) - (n < 0);
    }
    case TYPE_FLOAT: case TYPE_PERCENT: case TYPE_TIME: {
      const double d = float_of(v);
      return (d > 0.0) - (d < 0.0);
    }
    // Types other than money! and the number types raise expect-arg, naming the current call, the
    // argument's datatype and the word number.
    default: {
      const Cell name{TYPE_WORD, 0, static_cast<u32>(symbol_table::make("number", 6)),
                      kNoWordIndex};
      const Cell type{TYPE_DATATYPE, type_of(v), 0, 0};
      const Cell call = stack::get_call();
      fire(ErrorCategory::script, script_error::expect_arg, &call, &type, &name);
    }
  }
}

// Point coordinates are floats stored as raw bits in data1, data2 and data3; any index above 1
// reads data3.
float f32_at(const Cell* c, int i) {
  const u32 bits = i == 0 ? c->data1 : (i == 1 ? c->data2 : c->data3);
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// Because -0.0 == 0.0 holds, a negative zero counts as zero and NaN does not; types not listed
// answer false instead of raising.
bool zero_value_q(const Cell* v) {
  switch (type_of(v)) {
    case TYPE_MONEY: return money::zero_q(*v);
    case TYPE_CHAR: case TYPE_INTEGER: return v->data2 == 0;
    case TYPE_FLOAT: case TYPE_PERCENT: case TYPE_TIME: return float_of(v) == 0.0;
    case TYPE_PAIR: return v->data2 == 0 && v->data3 == 0;
    case TYPE_POINT2D: return f32_at(v, 0) == 0.0f && f32_at(v, 1) == 0.0f;
    case TYPE_POINT3D:
      return f32_at(v, 0) == 0.0f && f32_at(v, 1) == 0.0f && f32_at(v, 2) == 0.0f;
    case TYPE_TUPLE: return tuple::all_zero_q(v);
    default: return false;
  }
}

// sine and cosine snap results below 2^-52 to zero.
void trig(const i32* refinements, i32 kind, double (*fn)(double)) {
  Cell* a = numbers::to_float_result();
  double x = float_of(a);
  // A refinement slot holds -1 when the refinement is unused, so without it the angle is taken as
  // degrees and converted, with kind passed through unchanged.
  if (refinements[0] == -1) x = runtime::degrees_to_radians(x, kind);
  double r = fn(x);
  if (std::fabs(r) < kSnap) r = 0.0;
  set_result(r);
}

void arc_trig(const i32* refinements, double (*fn)(double)) {
  Cell* a = numbers::to_float_result();
  double r = fn(float_of(a));
  // Without the refinement the radian result is turned into degrees: arcsine 1 gives pi/2,
  // answered as 90.0.
  if (refinements[0] == -1) r = r * 180.0 / kPi;
  set_result(r);
}

void unary(double (*fn)(double)) {
  Cell* a = numbers::to_float_result();
  set_result(fn(float_of(a)));
}

// For example, log2_of(8.0) is about 3.0; exp_of(1.0) is about 2.718.
double log2_of(double v) { return std::log(v) / 0.6931471805599453; }
double exp_of(double v) { return std::pow(2.718281828459045, v); }

}  // namespace

void negative_q_star(bool, const i32*) { set_logic(sign_of(arg0()) < 0); }
void positive_q_star(bool, const i32*) { set_logic(sign_of(arg0()) > 0); }
void sign_q_star(bool, const i32*) { set_integer(sign_of(arg0())); }
void zero_q_star(bool, const i32*) { set_logic(zero_value_q(arg0())); }

// Only float! and percent! can hold NaN, so integers and every other type answer false.
void NaN_q_star(bool, const i32*) {
  const Cell* a = arg0();
  const bool floating = type_of(a) == TYPE_FLOAT || type_of(a) == TYPE_PERCENT;
  set_logic(floating && std::isnan(float_of(a)));
}

// The first refinement shifts left and the second shifts right without sign fill; with neither,
// the shift is arithmetic. A negative count is clamped to 0, and a count above 31 gives 0 (or -1
// for a negative arithmetic shift) because shifting a 32-bit value by 32 or more is undefined in
// C++. For example, -8 by 2 gives -2 arithmetic and 1073741822 logical.
void shift_star(bool, const i32* refinements) {
  Cell* const args = stack::arguments();
  const i32 d = static_cast<i32>(args[0].data2);
  i32 b = static_cast<i32>(args[1].data2);
  if (b < 0) b = 0;
  i32 r;
  if (refinements[0] != -1) {
    r = b > 31 ? 0 : static_cast<i32>(static_cast<u32>(d) << b);
  } else if (refinements[1] != -1) {
    r = b > 31 ? 0 : static_cast<i32>(static_cast<u32>(d) >> b);
  } else {
    r = b > 31 ? (d < 0 ? -1 : 0) : (d >> b);
  }
  set_integer(r);
}

// All eight uppercase digits are formatted and the last n are kept: 255 with a size of 2 gives FF.
// A size above 8 is clamped to 8, and zero or a negative size raises invalid-arg.
void to_hex_star(bool, const i32* refinements) {
  Cell* const args = stack::arguments();
  char digits[9];
  std::snprintf(digits, sizeof digits, "%08X", args[0].data2);
  i32 n = 8;
  if (refinements[0] != -1) {
    const Cell* size = &args[refinements[0]];
    n = static_cast<i32>(size->data2);
    if (n <= 0) fire(ErrorCategory::script, script_error::invalid_arg, size);
    if (n > 8) n = 8;
  }
  const i32 symbol = symbol_table::make(digits + 8 - n, n);
  args[0] = Cell{TYPE_ISSUE, 0, static_cast<u32>(symbol), kNoWordIndex};
  stack::keep();
}

void sine_star(bool, const i32* refinements) {
  trig(refinements, 2, [](double x) { return std::sin(x); });
}

void cosine_star(bool, const i32* refinements) {
  trig(refinements, 1, [](double x) { return std::cos(x); });
}

void tangent_star(bool, const i32* refinements) {
  Cell* a = numbers::to_float_result();
  double x = float_of(a);
  if (refinements[0] == -1) x = runtime::degrees_to_radians(x, 0);
  // Only an exact double match of plus or minus pi/2 gives an infinity in place of the large
  // finite value that tan answers.
  if (x == kPi / 2) return set_result(HUGE_VAL);
  if (x == -kPi / 2) return set_result(-HUGE_VAL);
  set_result(std::tan(x));
}

void arcsine_star(bool, const i32* refinements) {
  arc_trig(refinements, [](double x) { return std::asin(x); });
}

void arccosine_star(bool, const i32* refinements) {
  arc_trig(refinements, [](double x) { return std::acos(x); });
}

void arctangent_star(bool, const i32* refinements) {
  arc_trig(refinements, [](double x) { return std::atan(x); });
}

// The y argument comes first and integers are accepted; the result is always a float!, converted
// to degrees unless the refinement is used.
void arctangent2_star(bool, const i32* refinements) {
  Cell* const args = stack::arguments();
  const double y = numbers::get_float_arg(&args[0]);
  const double x = numbers::get_float_arg(&args[1]);
  double r = std::atan2(y, x);
  if (refinements[0] == -1) r = r * 180.0 / kPi;
  set_result(r);
}

void log_2_star(bool, const i32*) { unary(log2_of); }
void log_10_star(bool, const i32*) { unary([](double v) { return std::log10(v); }); }
void log_e_star(bool, const i32*) { unary([](double v) { return std::log(v); }); }
void exp_star(bool, const i32*) { unary(exp_of); }
void square_root_star(bool, const i32*) { unary([](double v) { return std::sqrt(v); }); }

}  // namespace zel::natives
