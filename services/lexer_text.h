// Shared routines of the token scanners: UTF-8 decoding, the Unicode whitespace set, caret
// escapes, decimal digit runs and the decimal float syntax. All work on byte ranges and never
// read at or past `end`.
#pragma once
#include "runtime/arena.h"

namespace zel::lexer {

// Decodes one strict UTF-8 sequence at p (< end): the code point and its length, or -1 when
// the sequence is invalid (overlong, surrogate, above 10FFFFh, truncated).
struct Decoded {
  i32 code_point;
  u32 length;
};
Decoded decode_utf8(const u8* p, const u8* end);

// The 21 code points taken as spaces inside what the automaton sees as word characters.
bool whitespace_q(u32 code_point);
// First byte at or after p that is not the start of a whitespace code point; null when an
// invalid UTF-8 sequence is met.
const u8* skip_spaces(const u8* p, const u8* end);
// First whitespace code point in [p, end), or end; null on an invalid UTF-8 sequence.
const u8* find_space(const u8* p, const u8* end);

// Decodes the escape after a caret at p: the code point (or -1 when invalid) and the position
// after the escape.
struct Escape {
  i32 code_point;
  const u8* next;
};
Escape decode_escape(const u8* p, const u8* end);

// True when [start, end) (shorter than 313 bytes) is a decimal number: signs, digits with
// single apostrophes between them, an optional point and fraction, an optional exponent.
bool float_syntax_q(const u8* start, const u8* end);

struct IntScan {
  i32 value;
  const u8* next;
  bool error;
};
// An optional "-", digits with apostrophes skipped, up to the first other byte; overflow is an
// error except for exactly "-2147483648".
IntScan scan_int(const u8* start, const u8* end);
// Up to `max` decimal digits; none, or a count other than a non-zero `exact`, is an error.
IntScan scan_digits(const u8* start, const u8* end, int exact, int max);

// Decimal text (apostrophes dropped) to the correctly rounded double through the runtime's
// text-to-float conversion, with `adjust` added to its decimal exponent; false when the text is
// not entirely a number. Too large gives an infinity, too small positive zero.
bool decimal_to_double(const u8* start, const u8* end, int adjust, double* out);

// "1.#NaN" or "1.#INF" (any case after "1.#") with an optional sign.
bool nan_inf_text(const u8* start, const u8* end, double* out);

inline bool digit_q(u8 b) { return b >= '0' && b <= '9'; }
inline int hex_value(u8 b) {
  if (b >= '0' && b <= '9') return b - '0';
  if (b >= 'A' && b <= 'F') return b - 'A' + 10;
  if (b >= 'a' && b <= 'f') return b - 'a' + 10;
  return -1;
}
inline u8 lower(u8 b) { return (b >= 'A' && b <= 'Z') ? static_cast<u8>(b + 32) : b; }
// Case-insensitive comparison of [p, end) with an ASCII name.
bool equal_ignoring_case(const u8* p, const u8* end, const char* name);

}  // namespace zel::lexer
