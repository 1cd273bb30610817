// Conversion between binary64 floats and decimal text, correctly rounded in both directions and
// independent of the C library's locale.
//
// Every text returned here lives in one static 32-byte digit buffer (a sign position, 30 text
// positions and the NUL) and stays valid only until the next conversion. Digit strings never
// end in a zero. Special values have fixed texts and a decimal point position at or above
// `kZeroPoint`, so callers tell them apart with one comparison.
#pragma once
#include "runtime/arena.h"

namespace zel::dtoa {

// Decimal point position reported for infinities and NaN ("1.#INF", "-1.#INF", "1.#NaN").
inline constexpr i32 kSpecialPoint = 9999;
// Decimal point position reported for both zeros ("0.0", "-0.0", or "0", "-0").
inline constexpr i32 kZeroPoint = 9998;

// The decimal digits of `value` (no sign, no point): the shortest digits that read back as the
// same float when `digits` <= 0; with `digits` = n > 0 the same shortest digits when there are at
// most n of them, else the value correctly rounded (half to even) to n significant digits.
// Out: value = 0.d1d2... x 10^decimal_point, `sign` is the sign bit, `count` the text length.
// Infinities, NaN and zeros answer their complete text (with its sign) and a special point.
const char* to_digits(double value, i32 digits, i32& decimal_point, bool& sign, i32& count,
                      bool dot_zero);

// `value` in the language's float syntax: plain notation for decimal point positions -6..17,
// else one digit, the others after ".", and "e" with the exponent (no "+", no leading zeros).
// A text that would end without a fraction gets ".0" when `dot_zero` is set, no point otherwise.
const char* form_float(double value, i32 digits, bool dot_zero);

// The float nearest to the decimal text [first, end) (round half to even), its exponent raised by
// `exponent_adjustment` (-2 reads a percentage). `unparsed` receives the number of characters
// left after the number: 0 means the whole text is a number. "1.#INF", "-1.#INF" and "1.#NaN"
// read back as infinities and NaN. Overflow gives an infinity with the sign; underflow below the
// smallest subnormal gives positive zero.
double to_float(const char* first, const char* end, i32 exponent_adjustment, i32& unparsed);

}  // namespace zel::dtoa
