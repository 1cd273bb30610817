// Shared routines of the token scanners (see lexer_text.h).
#include "services/lexer_text.h"

#include "runtime/float_text.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace zel::lexer {

namespace {

// A UTF-8 continuation byte has its top two bits set to 10, so only bytes 0x80 to 0xBF pass.
bool continuation_q(u8 b) { return (b & 0xC0) == 0x80; }

// whitespace_q searches these linearly. None is below 0x80, so skip_spaces and find_space can
// handle ASCII bytes without decoding them.
constexpr u32 kSpaces[] = {0x85,   0xA0,   0x1680, 0x2000, 0x2001, 0x2002, 0x2003,
                           0x2004, 0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x200A,
                           0x2028, 0x2029, 0x202F, 0x205F, 0x3000, 0x180E, 0x200B};

struct NamedChar {
  const char* name;
  i32 code_point;
};
// These are compared by equal_ignoring_case, which lowers only the input bytes, so the names must
// stay lower case.
constexpr NamedChar kNamedChars[] = {{"null", 0}, {"back", 8},  {"tab", 9},   {"line", 10},
                                     {"page", 12}, {"esc", 27}, {"del", 127}};

// The listed symbols come first, then letters as control codes, then the byte itself. For example,
// ^a and ^A both give 1, ^[ gives 27 and ^3 gives '3'.
i32 single_escape(u8 b) {
  switch (b) {
    case '@': return 0;
    case '/': return 10;
    case '-': return 9;
    case '~': return 127;
    case '"': case '{': case '}': case '^': return b;
    default: break;
  }
  if (b >= 'a' && b <= 'z') return b - 0x60;
  if (b >= 'A' && b <= '_') return b - 0x40;
  return b;
}

}  // namespace

// Needs p < end. An invalid sequence always reports length 1 so that callers can step over one
// byte. For example, E2 82 AC builds 2, then 0x82, then 0x20AC, with length 3.
Decoded decode_utf8(const u8* p, const u8* end) {
  const u8 b = *p;
  if (b < 0x80) return {b, 1};
  u32 length;
  u32 cp;
  u32 min;
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2, cp = b & 0x1F, min = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3, cp = b & 0x0F, min = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4, cp = b & 0x07, min = 0x10000;
  } else {
    return {-1, 1};
  }
  if (static_cast<u32>(end - p) < length) return {-1, 1};
  for (u32 i = 1; i < length; ++i) {
    if (!continuation_q(p[i])) return {-1, 1};
    cp = (cp << 6) | (p[i] & 0x3F);
  }
  // Catches the overlong forms that the lead-byte ranges let through, F4 sequences above 10FFFFh,
  // and surrogates.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {-1, 1};
  return {static_cast<i32>(cp), length};
}

bool whitespace_q(u32 code_point) {
  for (u32 s : kSpaces) {
    if (s == code_point) return true;
  }
  return false;
}

// Any ASCII byte stops the scan, an ASCII space included; only the code points in kSpaces are
// skipped.
const u8* skip_spaces(const u8* p, const u8* end) {
  while (p < end) {
    if (*p < 0x80) return p;
    const Decoded d = decode_utf8(p, end);
    if (d.code_point < 0) return nullptr;
    if (!whitespace_q(static_cast<u32>(d.code_point))) return p;
    p += d.length;
  }
  return p;
}

const u8* find_space(const u8* p, const u8* end) {
  while (p < end) {
    if (*p < 0x80) {
      ++p;
      continue;
    }
    const Decoded d = decode_utf8(p, end);
    if (d.code_point < 0) return nullptr;
    if (whitespace_q(static_cast<u32>(d.code_point))) return p;
    p += d.length;
  }
  return p;
}

bool equal_ignoring_case(const u8* p, const u8* end, const char* name) {
  for (; *name; ++name, ++p) {
    if (p >= end || lower(*p) != static_cast<u8>(*name)) return false;
  }
  return p == end;
}

Escape decode_escape(const u8* p, const u8* end) {
  if (p >= end) return {-1, p};
  if (*p != '(') {
    if (*p < 0x80) return {single_escape(*p), p + 1};
    const Decoded d = decode_utf8(p, end);
    return {d.code_point, p + d.length};
  }
  // The search stops nine bytes past p, so a body holds at most 8 bytes. A longer or unclosed body
  // gives -1, with next left where the search stopped.
  const u8* close = p + 1;
  while (close < end && *close != ')' && close - p <= 8) ++close;
  if (close >= end || *close != ')') return {-1, close};
  const u8* body = p + 1;
  const long digits = close - body;
  // Hex is tried first, for 1 to 6 digits: (41) gives 41h. A body with a non-hex byte, such as
  // (tab), falls through to the names.
  bool hex = digits >= 1 && digits <= 6;
  i32 value = 0;
  for (const u8* q = body; hex && q < close; ++q) {
    const int v = hex_value(*q);
    hex = v >= 0;
    // A -1 ends the loop with hex false, so the spoiled value is never used.
    value = value * 16 + v;
  }
  if (hex) return {value <= 0x10FFFF ? value : -1, close + 1};
  for (const NamedChar& n : kNamedChars) {
    if (equal_ignoring_case(body, close, n.name)) return {n.code_point, close + 1};
  }
  return {-1, close + 1};
}

bool float_syntax_q(const u8* start, const u8* end) {
  // Longer text is refused outright; decimal_to_double has the same bound for its buffer.
  if (end - start >= 313) return false;
  const u8* p = start;
  while (p < end && (*p == '+' || *p == '-')) ++p;
  int digits = 0;
  bool after_digit = false;
  // An apostrophe is taken only right after a digit, so 1''2 and a leading apostrophe both stop
  // the run.
  for (; p < end; ++p) {
    if (digit_q(*p)) {
      ++digits, after_digit = true;
    } else if (*p == '\'' && after_digit) {
      after_digit = false;
    } else {
      break;
    }
  }
  if (p < end && *p == '.') {
    after_digit = false;
    for (++p; p < end; ++p) {
      if (digit_q(*p)) {
        ++digits, after_digit = true;
      } else if (*p == '\'' && after_digit) {
        after_digit = false;
      } else {
        break;
      }
    }
  }
  // Signs, a point and an exponent with no digits are not a number: "." and "+e5" both fail here.
  if (digits == 0) return false;
  if (p < end && (*p == 'e' || *p == 'E')) {
    ++p;
    if (p < end && (*p == '+' || *p == '-')) ++p;
    if (p >= end || !digit_q(*p)) return false;
    while (p < end && digit_q(*p)) ++p;
  }
  return p == end;
}

IntScan scan_int(const u8* start, const u8* end) {
  const u8* p = start;
  const bool negative = p < end && *p == '-';
  if (negative) ++p;
  i64 value = 0;
  bool overflow = false;
  for (; p < end && (digit_q(*p) || *p == '\''); ++p) {
    if (*p == '\'') continue;
    value = value * 10 + (*p - '0');
    // Clamping at 2^31 keeps the i64 from overflowing on long digit runs while still letting
    // -2147483648 through.
    if (value > 2147483648LL) overflow = true, value = 2147483648LL;
  }
  if (negative) value = -value;
  if (overflow || value > 2147483647LL) return {0, p, true};
  return {static_cast<i32>(value), p, false};
}

IntScan scan_digits(const u8* start, const u8* end, int exact, int max) {
  const u8* p = start;
  i32 value = 0;
  int count = 0;
  while (p < end && count < max && digit_q(*p)) {
    value = value * 10 + (*p - '0');
    ++p, ++count;
  }
  // With exact 2 and max 2, "5" is an error, and "123" takes 12 and leaves next at the 3.
  const bool error = count == 0 || (exact != 0 && count != exact);
  return {value, p, error};
}

bool decimal_to_double(const u8* start, const u8* end, int adjust, double* out) {
  // This check keeps the copy within buffer.
  if (end - start >= 313) return false;
  char buffer[313];
  int length = 0;
  for (const u8* p = start; p < end; ++p) {
    if (*p != '\'') buffer[length++] = static_cast<char>(*p);
  }
  if (length == 0) return false;
  i32 unparsed = 0;
  const double value = dtoa::to_float(buffer, buffer + length, adjust, unparsed);
  // Any text the conversion left unread makes the whole range fail.
  if (unparsed != 0) return false;
  *out = value;
  return true;
}

bool nan_inf_text(const u8* p, const u8* end, double* out) {
  const bool negative = p < end && *p == '-';
  if (p < end && (*p == '-' || *p == '+')) ++p;
  // The sign is read before the prefix, but negative is used only for the infinity.
  if (end - p < 3 || std::memcmp(p, "1.#", 3) != 0) return false;
  p += 3;
  if (equal_ignoring_case(p, end, "nan")) {
    *out = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  if (equal_ignoring_case(p, end, "inf")) {
    *out = negative ? -HUGE_VAL : HUGE_VAL;
    return true;
  }
  return false;
}

}  // namespace zel::lexer
