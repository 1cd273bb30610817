// Float operations of pairs, points, tuples and money (see the header).
#include "datatypes/point_float.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "datatypes/integer.h"
#include "datatypes/registry.h"
#include "evaluator/stack.h"
#include "runtime/fire.h"
#include "services/random.h"

namespace zel::point_float {

namespace {

constexpr double kTiny = 2.220446049250313e-16;  // 2^-52: texts below it print as zero
char text_buffer[32];

// "1e+20" -> "1e20", "1.5e-05" -> "1.5e-5": no "+", no leading zeros in the exponent.
void clean_exponent(char* text) {
  char* e = std::strchr(text, 'e');
  if (e == nullptr) return;
  char* out = e + 1;
  const char* in = e + 1;
  if (*in == '+') ++in;
  if (*in == '-') *out++ = *in++;
  while (*in == '0' && in[1] != '\0') ++in;
  while (*in) *out++ = *in++;
  *out = '\0';
}

i32 draw(bool secure) {
  if (!secure) return random::next();
  const std::optional<i32> r = random::secure_next();
  if (!r) fire(ErrorCategory::internal, internal_error::feature_na);
  return *r;
}

// x rounded to an integer by the flags; ties by the flags too.
double round_integer(double x, RoundFlags f) {
  if (f.down) return std::trunc(x);
  if (f.floor) return std::floor(x);
  if (f.ceiling) return std::ceil(x);
  const double magnitude = std::fabs(x);
  const double half = std::floor(magnitude) + 0.5;
  const double away = std::copysign(std::ceil(magnitude), x);
  const double toward = std::trunc(x);
  if (magnitude > half) return away;
  if (magnitude < half) return toward;
  if (f.even) return std::fmod(toward, 2.0) == 0.0 ? toward : away;
  if (f.half_down) return toward;
  if (f.half_ceiling) return std::ceil(x);
  return away;
}

}  // namespace

bool number_q(const Cell* c) { return type_of(c) == TYPE_FLOAT || type_of(c) == TYPE_PERCENT; }

const char* form_coordinate(double value) {
  if (std::isnan(value)) return "1.#NaN";
  if (std::isinf(value)) return value > 0 ? "1.#INF" : "-1.#INF";
  if (std::fabs(value) < kTiny) return "0";
  // Seven significant digits never make a text long enough for the retry with fewer digits
  // that longer float formats need.
  const std::to_chars_result r = std::to_chars(text_buffer, text_buffer + sizeof text_buffer - 1,
                                               value, std::chars_format::general, 7);
  *r.ptr = '\0';
  clean_exponent(text_buffer);
  return text_buffer;
}

double round(double value, double unit, RoundFlags flags) {
  if (std::fabs(value) * std::ldexp(1.0, -53) > unit || std::isnan(value)) return value;
  if (unit >= 1.0) {
    const double r = round_integer(value / unit, flags) * unit;
    if (std::fabs(r) == std::numeric_limits<double>::max()) {
      fire(ErrorCategory::math, math_error::overflow);
    }
    return r;
  }
  int exponent = 0;
  const double mantissa = std::frexp(unit, &exponent);
  const bool tiny = exponent <= -1022;
  if (tiny) {
    unit = mantissa;
    value = std::ldexp(value, -exponent);
  }
  const double r = round_integer(value * (1.0 / unit), flags) / (1.0 / unit);
  return tiny ? std::ldexp(r, exponent) : r;
}

double random_value(double limit, bool secure) {
  if (!secure) return draw(false) / 2147483647.0 * limit;
  const i32 s1 = draw(true);
  const i32 s2 = draw(true);
  return (s2 + s1 / 2147483647.0) * limit / 2147483648.0;
}

i32 truncate(double value) {
  if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
  return static_cast<i32>(value);
}

}  // namespace zel::point_float
