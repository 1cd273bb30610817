// Float operations of pairs, points, tuples and money (see the header).
#include "datatypes/point_float.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "datatypes/integer.h"
#include "datatypes/registry.h"
#include "runtime/fire.h"
#include "runtime/stack.h"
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
