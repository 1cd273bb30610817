// The float text formatter of every float-layout type: "%g"-style digits correctly rounded
// (std::to_chars, independent of the C locale), the pretty retry that hides binary rounding
// tails, the exponent clean-up and the completions of each kind.
#include <charconv>
#include <cmath>
#include <cstring>

#include "datatypes/float.h"
#include "runtime/float_text.h"

namespace zel::float_ {

namespace {

constexpr int kBufferSize = 32;
char buffer[kBufferSize];

int precision_of(int kind) {
  switch (kind) {
    case FLOAT: return 16;
    case PERCENT: return 13;
    default: return 7;
  }
}

int retry_precision_of(int kind) {
  return kind == VECTOR32 || kind == SECONDS || kind == COORDINATE ? 5 : 14;
}

// Writes the digits of `value` with `precision` significant digits ("%.*g"), or for seconds the
// shortest digits with at most 6 significant ones; answers the length.
int write_digits(double value, int kind, int precision) {
  if (kind == SECONDS && precision == 6) {
    const char* text = dtoa::form_float(value, 6, false);
    const int n = static_cast<int>(std::strlen(text));
    std::memcpy(buffer, text, static_cast<size_t>(n));
    return n;
  }
  const auto r = std::to_chars(buffer, buffer + kBufferSize - 4, value,
                               std::chars_format::general, precision);
  return static_cast<int>(r.ptr - buffer);
}

// The rounding tail test: a text longer than 16 characters whose last two digits (before the
// exponent when there is one) are "01" or "99".
bool rounding_tail_q(int length) {
  const char* e = static_cast<const char*>(std::memchr(buffer, 'e', static_cast<size_t>(length)));
  int end = length;
  if (e != nullptr) {
    end = static_cast<int>(e - buffer);
  } else {
    const int first = buffer[0] == '-' ? 1 : 0;
    if (buffer[first] == '0' && length == 17) return false;
  }
  if (end <= 16) return false;
  const char a = buffer[end - 2];
  const char b = buffer[end - 1];
  return (a == '0' && b == '1') || (a == '9' && b == '9');
}

// Rewrites the exponent without "+" and leading zeros ("1e+20" -> "1e20", "1e-05" -> "1e-5").
int clean_exponent(int length) {
  char* e = static_cast<char*>(std::memchr(buffer, 'e', static_cast<size_t>(length)));
  if (e == nullptr) return length;
  char* out = e + 1;
  const char* in = e + 1;
  const char* end = buffer + length;
  if (*in == '+') ++in;
  else if (*in == '-') *out++ = *in++;
  while (in < end - 1 && *in == '0') ++in;
  while (in < end) *out++ = *in++;
  return static_cast<int>(out - buffer);
}

int complete(int length, int kind) {
  if (kind == PERCENT32 || kind == PERCENT) {
    buffer[length++] = '%';
    return length;
  }
  if (kind == SECONDS || kind == COORDINATE) return length;
  if (std::memchr(buffer, '.', static_cast<size_t>(length)) != nullptr) return length;
  char* e = static_cast<char*>(std::memchr(buffer, 'e', static_cast<size_t>(length)));
  const int at = e == nullptr ? length : static_cast<int>(e - buffer);
  std::memmove(buffer + at + 2, buffer + at, static_cast<size_t>(length - at));
  buffer[at] = '.';
  buffer[at + 1] = '0';
  return length + 2;
}

const char* tiny_text(int kind) {
  if (kind == PERCENT32 || kind == PERCENT) return "0%";
  return kind == COORDINATE ? "0" : "0.0";
}

}  // namespace

const char* form_float(double value, int kind) {
  if (std::isinf(value)) return value < 0 ? "-1.#INF" : "1.#INF";
  if (std::isnan(value)) return "1.#NaN";
  if (pretty_print_q && std::fabs(value) < kEpsilon) return tiny_text(kind);
  const int precision = kind == SECONDS ? 6 : precision_of(kind);
  int length = write_digits(value, kind, precision);
  if (pretty_print_q && rounding_tail_q(length)) {
    length = write_digits(value, kind, retry_precision_of(kind));
  }
  length = clean_exponent(length);
  length = complete(length, kind);
  buffer[length] = 0;
  return buffer;
}

}  // namespace zel::float_
