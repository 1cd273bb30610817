// Money arithmetic: the exact decimal amounts of `money!` values, their cell fields, arithmetic,
// rounding and conversions to and from integers, floats and text.
//
// Cell layout: header bits 0-7 type id 49, bit 14 the sign (1 = negative); byte 4 (the low byte
// of payload word 1) the currency index (0 none, else the 1-based position in the locale's
// currency list); bytes 5-15 the amount: 22 packed BCD digits, most significant first, digit n
// (1-22) in byte (n + 1) / 2 - 1, odd n in the high nibble. Digits 1-17 are the integer part
// (digit 17 the units), digits 18-22 the five fractional digits. The amount is a magnitude: a
// zero amount counts as zero whatever its sign bit.
//
// Results are exact or truncated toward zero at the fifth decimal; nothing here allocates or
// raises a language error. A failing operation returns a `Status` (see its values for the error
// each one becomes) and leaves its target cell unchanged.
#pragma once
#include <array>

#include "runtime/cell.h"

namespace zel::money {

inline constexpr u32 kSignFlag = 0x4000;
inline constexpr int kDigits = 22;
inline constexpr int kIntegerDigits = 17;
inline constexpr int kFractionDigits = 5;
inline constexpr int kAmountBytes = 11;
inline constexpr i32 kMaxFraction = 99999;
// Longest text of `format_amount`: 17 digits, 5 apostrophes, the point and 5 digits, the NUL.
inline constexpr int kTextSize = 32;

using Amount = std::array<u8, kAmountBytes>;

// Failures a caller turns into a language error.
enum class Status : u8 {
  ok,
  overflow,          // script `type-limit` with `money!`
  zero_divide,       // math `zero-divide`
  integer_overflow,  // script `type-limit` with `integer!`
  bad_float,         // script `bad-make-arg` with (`money!`, the float)
  bad_text,          // the text is not an amount (over 17 integer digits among them): the
                     // caller's conversion or syntax error, script `bad-to-arg` for `to`
  invalid_op,        // script `invalid-type` with the left operand's datatype
};

enum class MathOp : i32 { add = 0, subtract = 1, multiply = 2, divide = 3, remainder = 4 };

// Rounding modes, one per refinement of `round`; the action picks the first refinement given in
// the order /down, /floor, /ceiling, /even, /half-down, /half-ceiling, else `nearest`.
enum class RoundMode : u8 { nearest, down, floor, ceiling, even, half_down, half_ceiling };

// Cell fields.
bool get_sign(const Cell& c);
void set_sign(Cell& c, bool negative);
void flip_sign(Cell& c);
u8 get_currency(const Cell& c);
void set_currency(Cell& c, u8 index);
Amount get_amount(const Cell& c);
void set_amount(Cell& c, const Amount& amount);
void clear(Cell& c);  // zeroes the three payload words
// Makes `c` a `money!` from its parts (the other header bits stay).
void make_at(Cell& c, bool negative, u8 currency, const Amount& amount);

// Digits and magnitudes.
int get_digit(const Amount& amount, int n);  // n = 1..22
void set_digit(Amount& amount, int n, int digit);
bool zero_amount_q(const Amount& amount);
int compare_amounts(const Amount& a, const Amount& b);  // magnitude order: -1, 0, 1
int count_digits(const Amount& amount);                 // significant digits, at least 1

// Signs.
int sign_q(const Cell& c);  // -1, 0 or 1; 0 for a zero amount
inline bool negative_q(const Cell& c) { return sign_q(c) < 0; }
inline bool zero_q(const Cell& c) { return sign_q(c) == 0; }
inline bool positive_q(const Cell& c) { return sign_q(c) > 0; }
void absolute_value(Cell& c);
void negate_value(Cell& c);

// Currencies are compatible when either is none or both are equal (`strict`: equal indexes).
bool same_currencies_q(const Cell& a, const Cell& b, bool strict);

// Arithmetic: the result's sign and amount go into `a` (its currency and other header bits stay).
// Overflow of the 17 integer digits is refused; so are a product or quotient of non-zero
// operands that truncates to zero. A remainder has the sign of `a`.
[[nodiscard]] Status add_amounts(Cell& a, const Cell& b);
[[nodiscard]] Status subtract_amounts(Cell& a, const Cell& b);
[[nodiscard]] Status multiply_amounts(Cell& a, const Cell& b);
[[nodiscard]] Status divide_amounts(Cell& a, const Cell& b, bool remainder);
[[nodiscard]] Status do_math_amounts(Cell& a, const Cell& b, i32 op);
int compare_amounts_signed(const Cell& a, const Cell& b);

// Rounds `v` to a multiple of |unit| (the sign of `unit` is ignored); a zero `v` or unit leaves
// `v` as it is. A value already on a multiple is never moved, in every mode. Ties (exactly half a
// unit) go away from zero in `nearest`, toward the even multiple in `even`.
[[nodiscard]] Status round_amount(Cell& v, const Cell& unit, RoundMode mode);

// Integers.
Cell from_integer(i32 n);
bool overflow_q(const Cell& c);  // the amount truncated toward zero does not fit an `integer!`
[[nodiscard]] Status to_integer(const Cell& c, i32& n);

// Floats.
bool float_overflow_q(double x);   // |x| >= 1e17
bool float_underflow_q(double x);  // 0 < |x| < 1e-5
// The amount of the float's shortest decimal text, digits after the fifth decimal dropped;
// `strict` refuses a text with 6 or more decimals. Infinities, NaN and out-of-range magnitudes
// are refused.
[[nodiscard]] Status from_float(double x, bool strict, Cell& out);
double to_float(const Cell& c);

// Text: the digits [start, end) with the decimal point at `point` (nullptr when there is none);
// apostrophes are skipped. At least one digit is needed before the point and, with a point, one
// after it; more than 17 significant integer digits are refused, decimals after the fifth are
// dropped. `out` becomes a `money!` without currency.
[[nodiscard]] Status from_string(Cell& out, bool negative, const char* start, const char* point,
                                 const char* end);
// The magnitude as text, NUL-terminated in `out` (kTextSize bytes): the integer digits from the
// first significant one ("0" when none), with `group` an apostrophe before each group of three,
// then "." and the first `fraction_digits` (0-5) decimals, truncated. Returns the length.
int format_amount(const Amount& amount, int fraction_digits, bool group, char* out);

}  // namespace zel::money
