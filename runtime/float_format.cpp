// Float to text: digit generation (shortest round-trip or n significant digits) and the layout
// of the language's float literals.
//
// The digits come from std::to_chars, which gives the shortest round-trip digits (closest to the
// value when several are as short) and exact rounding to a precision, without the C locale.
// Both operations write into `g_buffer`: position 0 is reserved for the sign, the text starts at
// position 1. The longest text is 26 characters ("-0.000000" and 17 digits, or a sign, 17 digits,
// ".", "e-324"), so the 32-byte buffer never overflows.
#include "runtime/float_text.h"

#include <bit>
#include <charconv>
#include <cstring>

namespace zel::dtoa {
namespace {

constexpr int kMaxDigits = 17;  // no binary64 needs more for a round trip
constexpr u64 kExponentMask = 0x7FF0000000000000ull;
constexpr u64 kMantissaMask = 0x000FFFFFFFFFFFFFull;
constexpr u64 kSignMask = 0x8000000000000000ull;

char g_buffer[32];

struct Decimal {
  char digits[kMaxDigits + 1];  // no leading or trailing zeros, NUL-terminated
  i32 count;
  i32 point;  // value = 0.digits x 10^point
};

// Splits the "d.ddde[+-]xx" text of std::to_chars into digits and point, dropping trailing zeros.
Decimal split_scientific(const char* first, const char* last) {
  Decimal d{};
  const char* p = first;
  for (; p < last && *p != 'e'; ++p) {
    if (*p != '.') d.digits[d.count++] = *p;
  }
  while (d.count > 1 && d.digits[d.count - 1] == '0') --d.count;
  d.digits[d.count] = '\0';
  i32 exponent = 0;
  std::from_chars(p + (p[1] == '+' ? 2 : 1), last, exponent);
  d.point = exponent + 1;
  return d;
}

// Digits of a finite, positive value; see `to_digits` for the meaning of `limit`.
Decimal decimal_digits(double magnitude, i32 limit) {
  char text[40];
  auto res = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific);
  Decimal d = split_scientific(text, res.ptr);
  if (limit > 0 && d.count > limit) {
    res = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific,
                        limit - 1);
    d = split_scientific(text, res.ptr);
  }
  return d;
}

const char* special_text(u64 bits, bool sign, bool dot_zero, i32& point) {
  if ((bits & kExponentMask) == kExponentMask) {
    point = kSpecialPoint;
    if (bits & kMantissaMask) return "1.#NaN";
    return sign ? "-1.#INF" : "1.#INF";
  }
  point = kZeroPoint;
  if (dot_zero) return sign ? "-0.0" : "0.0";
  return sign ? "-0" : "0";
}

char* put_zeros(char* out, i32 n) {
  for (; n > 0; --n) *out++ = '0';
  return out;
}

char* put_text(char* out, const char* text, i32 n) {
  std::memcpy(out, text, static_cast<size_t>(n));
  return out + n;
}

char* put_fraction(char* out, const char* rest, i32 n, bool dot_zero) {
  if (n > 0) {
    *out++ = '.';
    return put_text(out, rest, n);
  }
  if (dot_zero) out = put_text(out, ".0", 2);
  return out;
}

char* put_scientific(char* out, const Decimal& d, bool dot_zero) {
  *out++ = d.digits[0];
  out = put_fraction(out, d.digits + 1, d.count - 1, dot_zero);
  *out++ = 'e';
  return std::to_chars(out, out + 8, d.point - 1).ptr;
}

char* put_plain(char* out, const Decimal& d, bool dot_zero) {
  if (d.point <= 0) {
    out = put_text(out, "0.", 2);
    out = put_zeros(out, -d.point);
    return put_text(out, d.digits, d.count);
  }
  if (d.count <= d.point) {
    out = put_text(out, d.digits, d.count);
    out = put_zeros(out, d.point - d.count);
    return put_fraction(out, nullptr, 0, dot_zero);
  }
  out = put_text(out, d.digits, d.point);
  return put_fraction(out, d.digits + d.point, d.count - d.point, dot_zero);
}

}  // namespace

const char* to_digits(double value, i32 digits, i32& decimal_point, bool& sign, i32& count,
                      bool dot_zero) {
  const u64 bits = std::bit_cast<u64>(value);
  sign = (bits & kSignMask) != 0;
  if ((bits & ~kSignMask) == 0 || (bits & kExponentMask) == kExponentMask) {
    const char* text = special_text(bits, sign, dot_zero, decimal_point);
    count = static_cast<i32>(std::strlen(text));
    return text;
  }
  const Decimal d = decimal_digits(sign ? -value : value, digits);
  std::memcpy(g_buffer + 1, d.digits, static_cast<size_t>(d.count) + 1);
  decimal_point = d.point;
  count = d.count;
  return g_buffer + 1;
}

const char* form_float(double value, i32 digits, bool dot_zero) {
  i32 point = 0;
  i32 count = 0;
  bool sign = false;
  const char* text = to_digits(value, digits, point, sign, count, dot_zero);
  if (point >= kZeroPoint) return text;
  Decimal d{};
  std::memcpy(d.digits, text, static_cast<size_t>(count) + 1);
  d.count = count;
  d.point = point;
  const bool scientific = point >= 18 || point <= -7;
  char* end = scientific ? put_scientific(g_buffer + 1, d, dot_zero)
                         : put_plain(g_buffer + 1, d, dot_zero);
  *end = '\0';
  if (!sign) return g_buffer + 1;
  g_buffer[0] = '-';
  return g_buffer;
}

}  // namespace zel::dtoa
