// Text to float: the scanner of decimal float texts and the correctly rounded conversion.
//
// The scanner keeps the significant digits (leading zeros dropped) and a decimal exponent such
// that the value is the digit string read as an integer times 10^exponent. Only the first
// `kKeptDigits` significant digits are kept: no rounding decision of a binary64 depends on more
// than 767 of them, and a non-zero digit dropped beyond them is remembered as one extra "1", which
// lies strictly between the same two halfway points as the full text. The rounding itself is done
// by std::from_chars, which is exact and ignores the C locale.
#include "runtime/float_text.h"

#include <bit>
#include <charconv>
#include <system_error>

namespace zel::dtoa {
namespace {

constexpr int kKeptDigits = 780;
constexpr i64 kExponentCap = 1000000;  // far beyond any finite result, small enough to add
constexpr u64 kQuietNan = 0x7FF8000000000000ull;

struct Scan {
  const char* pos;
  const char* end;
  char digits[kKeptDigits + 1];
  int count = 0;          // significant digits kept
  int whole_digits = 0;   // significant digits before the point
  bool sticky = false;    // a dropped digit was not zero
  bool any_digit = false; // the mantissa had a digit, zeros included
  i64 exponent = 0;
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

void take_digit(Scan& s, char c, bool fraction) {
  s.any_digit = true;
  if (s.count == 0 && c == '0') {
    if (fraction) --s.exponent;
    return;
  }
  if (s.count < kKeptDigits) {
    s.digits[s.count++] = c;
    if (fraction) --s.exponent;
    return;
  }
  s.sticky = s.sticky || c != '0';
  if (!fraction) ++s.exponent;
}

void scan_digits(Scan& s, bool fraction) {
  for (; s.pos < s.end && is_digit(*s.pos); ++s.pos) take_digit(s, *s.pos, fraction);
}

// "d.#INF" and "d.#NaN" with one significant digit d: the texts of the special values.
bool special_follows(const Scan& s) {
  return s.whole_digits == 1 && s.end - s.pos >= 3 && s.pos[0] == '.' && s.pos[1] == '#';
}

// The exponent part: "e" or "E", an optional sign and at least one digit; otherwise the scan
// stops at the "e". The value saturates at `kExponentCap`.
i64 scan_exponent(Scan& s) {
  if (s.end - s.pos < 2 || (*s.pos != 'e' && *s.pos != 'E')) return 0;
  const char* p = s.pos + 1;
  const bool negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  if (p == s.end || !is_digit(*p)) return 0;
  i64 value = 0;
  for (; p < s.end && is_digit(*p); ++p) {
    if (value < kExponentCap) value = value * 10 + (*p - '0');
  }
  s.pos = p;
  return negative ? -value : value;
}

i64 clamp_exponent(i64 e) {
  return e > kExponentCap ? kExponentCap : (e < -kExponentCap ? -kExponentCap : e);
}

// The magnitude of digits x 10^exponent, correctly rounded; infinity above the largest finite
// value, zero below half the smallest subnormal.
double round_decimal(Scan& s, i64 exponent) {
  char text[kKeptDigits + 16];
  int n = s.count;
  for (int i = 0; i < n; ++i) text[i] = s.digits[i];
  if (s.sticky) {
    text[n++] = '1';
    --exponent;
  }
  text[n++] = 'e';
  char* last = std::to_chars(text + n, text + sizeof text, exponent).ptr;
  double value = 0.0;
  const auto res = std::from_chars(text, last, value, std::chars_format::scientific);
  if (res.ec == std::errc::result_out_of_range) {
    const bool above_one = s.count + s.sticky + exponent > 0;
    return above_one ? std::bit_cast<double>(0x7FF0000000000000ull) : 0.0;
  }
  return value;
}

}  // namespace

double to_float(const char* first, const char* end, i32 exponent_adjustment, i32& unparsed) {
  unparsed = 0;
  Scan s;
  s.pos = first;
  s.end = end;
  const bool negative = s.pos < end && *s.pos == '-';
  if (s.pos < end && (*s.pos == '+' || *s.pos == '-')) ++s.pos;
  const char* zeros = s.pos;
  while (s.pos < end && *s.pos == '0') ++s.pos;
  if (s.pos == end) {
    unparsed = zeros == end ? static_cast<i32>(end - first) : 0;
    return 0.0;
  }
  s.any_digit = s.pos > zeros;
  scan_digits(s, false);
  s.whole_digits = s.count;
  if (special_follows(s) && (s.pos[2] == 'I' || s.pos[2] == 'i')) {
    const double inf = std::bit_cast<double>(0x7FF0000000000000ull);
    return negative ? -inf : inf;
  }
  if (special_follows(s) && (s.pos[2] == 'N' || s.pos[2] == 'n')) {
    return std::bit_cast<double>(kQuietNan);
  }
  if (s.pos < end && *s.pos == '.') {
    ++s.pos;
    scan_digits(s, true);
  }
  if (!s.any_digit) {
    unparsed = static_cast<i32>(end - first);
    return 0.0;
  }
  const i64 exponent = clamp_exponent(s.exponent + scan_exponent(s) + exponent_adjustment);
  unparsed = static_cast<i32>(end - s.pos);
  if (s.count == 0) return negative ? -0.0 : 0.0;
  const double magnitude = round_decimal(s, exponent);
  return negative && magnitude != 0.0 ? -magnitude : magnitude;
}

}  // namespace zel::dtoa
