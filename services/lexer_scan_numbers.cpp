// Scanners of numeric tokens: integers (overflowing to floats), floats, "1.#NaN" and "1.#INF",
// percents, tuples, pairs, times and money.
#include <cmath>
#include <cstring>
#include <limits>

#include "datatypes/money_currencies.h"
#include "services/lexer_internal.h"

namespace zel::lexer {

namespace {

// True only for the same length and bytes, so a sign or an apostrophe makes the text differ.
bool equal_text(const u8* p, const u8* end, const char* text) {
  const size_t n = std::strlen(text);
  return static_cast<size_t>(end - p) == n && std::memcmp(p, text, n) == 0;
}

// Adjacent apostrophes anywhere make the integer invalid.
bool double_apostrophe_q(const u8* p, const u8* end) {
  for (; p + 1 < end; ++p) {
    if (p[0] == '\'' && p[1] == '\'') return true;
  }
  return false;
}

// Parses the whole token text; unlike the other number scanners, it also sets s.type.
void load_as_float(LexerState& s, const Token& t, Scanned& scanned) {
  if (!decimal_to_double(t.start, t.end, 0, &scanned.number)) invalid(s, t, TYPE_FLOAT);
  s.kind = s.type = scanned.kind = TYPE_FLOAT;
}

// Apostrophes are digit separators. More than 10 digits, or a value past the i32 range, reloads
// the token as a float, so "3000000000" loads as 3e9.
void scan_integer(LexerState& s, const Token& t, Scanned& scanned, bool) {
  const u8* p = t.start;
  const bool negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  if ((t.flags & flag::apostrophe) && double_apostrophe_q(p, t.end)) {
    invalid(s, t, TYPE_INTEGER);
  }
  i64 value = 0;
  int digits = 0;
  for (; p < t.end; ++p) {
    if (*p == '\'') continue;
    if (!digit_q(*p)) invalid(s, t, TYPE_INTEGER);
    value = value * 10 + (*p - '0');
    // Stopping at 11 digits keeps value far below i64 overflow.
    if (++digits > 10) return load_as_float(s, t, scanned);
  }
  // A token made only of a sign or apostrophes has no digits.
  if (digits == 0) invalid(s, t, TYPE_INTEGER);
  if (value > std::numeric_limits<i32>::max()) {
    // 2147483648 is kept as an integer only when spelled exactly "-2147483648", with no
    // separators; it then becomes i32 min.
    if (!equal_text(t.start, t.end, "-2147483648")) return load_as_float(s, t, scanned);
    scanned.integer = std::numeric_limits<i32>::min();
  } else {
    scanned.integer = static_cast<i32>(negative ? -value : value);
  }
  s.kind = scanned.kind = TYPE_INTEGER;
}

void scan_float(LexerState& s, const Token& t, Scanned& scanned, bool) {
  if (!float_syntax_q(t.start, t.end)) invalid(s, t, TYPE_FLOAT);
  load_as_float(s, t, scanned);
}

void scan_nan_inf(LexerState& s, const Token& t, Scanned& scanned, bool) {
  if (!nan_inf_text(t.start, t.end, &scanned.number)) invalid(s, t, TYPE_FLOAT);
  s.kind = scanned.kind = TYPE_FLOAT;
}

// t.end is the "%", which position then skips; the number text before it is parsed with a shift of
// -2 where the other scanners pass 0.
void scan_percent(LexerState& s, const Token& t, Scanned& scanned, bool) {
  if (!float_syntax_q(t.start, t.end) || !decimal_to_double(t.start, t.end, -2, &scanned.number)) {
    invalid(s, t, TYPE_FLOAT);
  }
  s.kind = scanned.kind = TYPE_PERCENT;
  s.position = t.end + 1;
}

// Accepts up to 12 parts of 0..255 separated by "."; an empty part fails except after a final
// point, which adds a part of 0, so "1.2." gives 1, 2, 0.
void scan_tuple(LexerState& s, const Token& t, Scanned& scanned, bool) {
  int part = 0;
  int digits = 0;
  u8 count = 0;
  for (const u8* p = t.start;; ++p) {
    if (p < t.end && digit_q(*p)) {
      part = part * 10 + (*p - '0');
      if (part > 255) invalid(s, t, TYPE_TUPLE);
      ++digits;
      continue;
    }
    const bool final_point = p == t.end && p[-1] == '.';
    // count == 12 is checked before writing, so a 13th part fails.
    if ((p < t.end && *p != '.') || (digits == 0 && !final_point) || count == 12) {
      invalid(s, t, TYPE_TUPLE);
    }
    scanned.parts[count++] = static_cast<u8>(part);
    if (p == t.end) break;
    part = digits = 0;
  }
  scanned.part_count = count;
  s.kind = scanned.kind = TYPE_TUPLE;
}

// Takes an optional sign, skips apostrophes, allows up to 10 digits and requires the result to fit
// in i32.
bool pair_part(const u8* p, const u8* end, i32* out) {
  if (p == end) return false;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  i64 value = 0;
  int digits = 0;
  for (; p < end; ++p) {
    if (*p == '\'') continue;
    if (!digit_q(*p) || ++digits > 10) return false;
    value = value * 10 + (*p - '0');
  }
  if (negative) value = -value;
  if (digits == 0 || value > std::numeric_limits<i32>::max() ||
      value < std::numeric_limits<i32>::min()) {
    return false;
  }
  *out = static_cast<i32>(value);
  return true;
}

// Splits at the first "x" or "X": "10x-20" gives 10 and -20.
void scan_pair(LexerState& s, const Token& t, Scanned& scanned, bool) {
  if (t.flags & flag::point) invalid(s, t, TYPE_PAIR);
  const u8* x = t.start;
  while (x < t.end && *x != 'x' && *x != 'X') ++x;
  if (x == t.end || !pair_part(t.start, x, &scanned.pair[0]) ||
      !pair_part(x + 1, t.end, &scanned.pair[1])) {
    invalid(s, t, TYPE_PAIR);
  }
  s.kind = scanned.kind = TYPE_PAIR;
}

bool seconds_of(const u8* p, const u8* end, double* out) {
  return float_syntax_q(p, end) && decimal_to_double(p, end, 0, out) && *out >= 0;
}

// In "h:m" and "h:m:s" the first field is hours, but with a "." after the second field the first
// field is minutes: "1:30" gives 5400, "1:30:15" gives 5415 and "1:30.5" gives 90.5.
void scan_time(LexerState& s, const Token& t, Scanned& scanned, bool) {
  const u8* p = t.start;
  if (*p == '+') ++p;
  const IntScan hours = scan_int(p, t.end);
  if (hours.error || hours.next == p || hours.next >= t.end || *hours.next != ':') {
    invalid(s, t, TYPE_TIME);
  }
  const u8* after_colon = hours.next + 1;
  const IntScan minutes = scan_int(after_colon, t.end);
  // The minutes carry no sign, and a trailing ":" is rejected.
  if (minutes.error || minutes.next == after_colon || *after_colon == '-' ||
      t.end[-1] == ':') {
    invalid(s, t, TYPE_TIME);
  }
  double h = std::abs(static_cast<double>(hours.value));
  double m = minutes.value;
  double seconds = 0;
  if (minutes.next < t.end) {
    const u8 separator = *minutes.next;
    if ((separator != '.' && separator != ':') || (t.flags & flag::exponent)) {
      invalid(s, t, TYPE_TIME);
    }
    const u8* from = separator == '.' ? after_colon : minutes.next + 1;
    // Seconds are then read from just after the colon, so the second field is read again together
    // with its fraction.
    if (separator == '.') m = h, h = 0;
    if (!seconds_of(from, t.end, &seconds)) invalid(s, t, TYPE_TIME);
  }
  double total = seconds + m * 60 + h * 3600;
  // The text is checked as well, since "-0:30" has an hour value of 0.
  if (*t.start == '-' || hours.value < 0) total = -total;
  scanned.number = total;
  s.kind = scanned.kind = TYPE_TIME;
}

// Takes an optional sign and an optional known currency text before "$", then an integer part of
// at most 17 digits and an optional fraction of 1 to 5 digits after "." or ",".
bool money_fields(const u8* p, const u8* end, MoneyFields& f) {
  f = MoneyFields{};
  f.negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  const u8* dollar = static_cast<const u8*>(std::memchr(p, '$', static_cast<size_t>(end - p)));
  if (!dollar) return false;
  if (dollar != p) {
    if (money::find_currency_text(reinterpret_cast<const char*>(p),
                                  static_cast<i32>(dollar - p)) < 0) {
      return false;  // not a known 3-letter code
    }
    f.currency = p;
  }
  p = dollar + 1;
  if (p >= end || !digit_q(*p)) return false;
  while (p + 1 < end && (*p == '0' || *p == '\'') && p[1] != '.' && p[1] != ',') ++p;
  f.int_start = p;
  int digits = 0;
  for (; p < end && *p != '.' && *p != ','; ++p) {
    if (*p == '\'') {
      if (p[-1] == '\'') return false;
    } else if (!digit_q(*p) || ++digits > 17) {
      return false;
    }
  }
  f.int_end = p;
  // The integer part may not end with an apostrophe.
  if (f.int_end[-1] == '\'') return false;
  if (p == end) return true;
  f.frac_start = ++p;
  // A separator must be followed by digits, so "$5." fails.
  if (p >= end) return false;
  for (; p < end; ++p) {
    if (!digit_q(*p)) return false;
  }
  f.frac_end = end;
  return end - f.frac_start <= 5;
}

void scan_money(LexerState& s, const Token& t, Scanned& scanned, bool) {
  if (!money_fields(t.start, t.end, scanned.money)) invalid(s, t, TYPE_MONEY);
  s.kind = scanned.kind = TYPE_MONEY;
}

}  // namespace

void register_number_scanners(Scanner* table) {
  table[T_INTEGER] = scan_integer;
  table[T_FLOAT] = scan_float;
  table[T_NAN_INF] = scan_nan_inf;
  table[T_PERCENT] = scan_percent;
  table[T_TUPLE] = scan_tuple;
  table[T_PAIR] = scan_pair;
  table[T_TIME] = scan_time;
  table[T_MONEY] = scan_money;
}

}  // namespace zel::lexer
