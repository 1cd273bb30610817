// Money arithmetic. Amounts are computed as whole numbers of 1e-5 units in 128-bit integers:
// 22 digits fit in 74 bits, and the digit-count guard of multiplication keeps every product
// below 10^28, so every operation is exact before its truncation to five decimals.
#include "datatypes/money_math.h"

#include <cmath>
#include <cstring>

#include "runtime/float_text.h"

namespace zel::money {
namespace {

__extension__ typedef unsigned __int128 u128;
__extension__ typedef __int128 i128;

// Computed at compile time; pow10(22) is 10^22, which needs 74 bits and fits the 128-bit type.
constexpr u128 pow10(int n) {
  u128 v = 1;
  while (n-- > 0) v *= 10;
  return v;
}

// Amounts hold 22 digits, so valid magnitudes run from 0 to 10^22 - 1 units.
constexpr u128 kAmountLimit = pow10(kDigits);  // first magnitude that does not fit
// The amount 1.5 is 150000 units.
constexpr u128 kUnit = pow10(kFractionDigits);  // 1 in amount units
constexpr int kAmountOffset = 5;                // byte of the cell where the amount starts

u8* cell_bytes(Cell& c) { return reinterpret_cast<u8*>(&c); }
const u8* cell_bytes(const Cell& c) { return reinterpret_cast<const u8*>(&c); }

// Reads digits 1 to 22, most significant first, so the amount 12.34 gives 1234000 units.
u128 units_of(const Amount& amount) {
  u128 v = 0;
  for (int n = 1; n <= kDigits; ++n) v = v * 10 + static_cast<u128>(get_digit(amount, n));
  return v;
}

// Fills from digit 22 upward, taking the lowest decimal digit each time. Digits above 10^22 would
// be lost, which is why store checks the limit before calling this.
Amount amount_of(u128 units) {
  Amount amount{};
  for (int n = kDigits; n >= 1; --n) {
    set_digit(amount, n, static_cast<int>(units % 10));
    units /= 10;
  }
  return amount;
}

u128 units_of(const Cell& c) { return units_of(get_amount(c)); }

// A zero amount with its sign bit set gives 0, the same as positive zero.
i128 signed_units(const Cell& c) {
  const i128 v = static_cast<i128>(units_of(c));
  return get_sign(c) ? -v : v;
}

// Stores a magnitude with its sign into `c`, refusing what does not fit.
Status store(Cell& c, bool negative, u128 units) {
  if (units >= kAmountLimit) return Status::overflow;
  set_amount(c, amount_of(units));
  set_sign(c, negative);
  return Status::ok;
}

// Sums and differences of two magnitudes below 10^22 stay far inside 128 bits, so the negation
// here cannot overflow.
Status store_signed(Cell& c, i128 v) {
  return store(c, v < 0, static_cast<u128>(v < 0 ? -v : v));
}

// Only sign and amount are copied; the target keeps its own currency and type.
void copy_value(Cell& target, const Cell& source) {
  set_amount(target, get_amount(source));
  set_sign(target, get_sign(source));
}

bool digit_q(char ch) { return ch >= '0' && ch <= '9'; }

}  // namespace

bool get_sign(const Cell& c) { return (c.header & kSignFlag) != 0; }

void set_sign(Cell& c, bool negative) {
  c.header = negative ? (c.header | kSignFlag) : (c.header & ~kSignFlag);
}

void flip_sign(Cell& c) { c.header ^= kSignFlag; }

u8 get_currency(const Cell& c) { return cell_bytes(c)[4]; }

void set_currency(Cell& c, u8 index) { cell_bytes(c)[4] = index; }

Amount get_amount(const Cell& c) {
  Amount amount;
  std::memcpy(amount.data(), cell_bytes(c) + kAmountOffset, kAmountBytes);
  return amount;
}

void set_amount(Cell& c, const Amount& amount) {
  std::memcpy(cell_bytes(c) + kAmountOffset, amount.data(), kAmountBytes);
}

// Zeroes currency and amount together, since both live in the payload words; the header and sign
// stay.
void clear(Cell& c) { c.data1 = c.data2 = c.data3 = 0; }

// The type is set before clearing, and the sign after, so the sign bit of any earlier header is
// replaced.
void make_at(Cell& c, bool negative, u8 currency, const Amount& amount) {
  cell::set_type(&c, TYPE_MONEY);
  clear(c);
  set_sign(c, negative);
  set_currency(c, currency);
  set_amount(c, amount);
}

// Digit n sits in byte (n+1)/2-1: n=1 is byte 0's high nibble, n=4 byte 1's low nibble, and n=22
// byte 10's low nibble.
int get_digit(const Amount& amount, int n) {
  const u8 byte = amount[(n + 1) / 2 - 1];
  return (n & 1) ? byte >> 4 : byte & 0xF;
}

void set_digit(Amount& amount, int n, int digit) {
  u8& byte = amount[(n + 1) / 2 - 1];
  byte = (n & 1) ? static_cast<u8>((byte & 0x0F) | (digit << 4))
                 : static_cast<u8>((byte & 0xF0) | digit);
}

// Looks at the bytes only, so the sign bit plays no part.
bool zero_amount_q(const Amount& amount) {
  for (u8 byte : amount) {
    if (byte != 0) return false;
  }
  return true;
}

// A byte comparison gives numeric order because more significant digits sit in earlier bytes and
// in high nibbles.
int compare_amounts(const Amount& a, const Amount& b) {
  const int r = std::memcmp(a.data(), b.data(), kAmountBytes);
  return (r > 0) - (r < 0);
}

// Counts from the first non-zero digit to digit 22, fractional digits included. For example,
// 123.45 has digit 15 first and counts 8. A zero amount counts 1.
int count_digits(const Amount& amount) {
  for (int n = 1; n < kDigits; ++n) {
    if (get_digit(amount, n) != 0) return kDigits - n + 1;
  }
  return 1;
}

int sign_q(const Cell& c) {
  if (zero_amount_q(get_amount(c))) return 0;
  return get_sign(c) ? -1 : 1;
}

void absolute_value(Cell& c) { set_sign(c, false); }

// Flips the bit even on a zero amount, which still compares as zero.
void negate_value(Cell& c) { flip_sign(c); }

bool same_currencies_q(const Cell& a, const Cell& b, bool strict) {
  const u8 x = get_currency(a);
  const u8 y = get_currency(b);
  return strict ? x == y : (x == 0 || y == 0 || x == y);
}

Status add_amounts(Cell& a, const Cell& b) {
  if (zero_q(b)) return Status::ok;
  if (zero_q(a)) {
    copy_value(a, b);
    return Status::ok;
  }
  return store_signed(a, signed_units(a) + signed_units(b));
}

// A zero left side becomes the negated right value, sign and amount.
Status subtract_amounts(Cell& a, const Cell& b) {
  if (zero_q(a)) {
    copy_value(a, b);
    flip_sign(a);
    return Status::ok;
  }
  if (zero_q(b)) return Status::ok;
  return store_signed(a, signed_units(a) - signed_units(b));
}

// A zero right side copies its zero amount and its sign into a. $2 * $3 is computed as 200000 *
// 300000 / 100000 = 600000, giving 6. With 0.00001 * 0.00001 the product truncates to 0 and is
// refused.
Status multiply_amounts(Cell& a, const Cell& b) {
  if (zero_q(a)) return Status::ok;
  if (zero_q(b)) {
    copy_value(a, b);
    return Status::ok;
  }
  // Over 28 significant digits the product's integer part has at least 18 digits; the guard
  // also keeps the product below 10^28.
  if (count_digits(get_amount(a)) + count_digits(get_amount(b)) > 28) return Status::overflow;
  const u128 product = units_of(a) * units_of(b) / kUnit;
  if (product == 0) return Status::overflow;  // the product vanished below 1e-5
  return store(a, get_sign(a) != get_sign(b), product);
}

// The remainder keeps the sign of a: 7 rem -2 gives 700000 % 200000 = 100000, giving 1. For 1 / 3,
// the computation is 100000 * 100000 / 300000 = 33333, giving 0.33333 truncated.
Status divide_amounts(Cell& a, const Cell& b, bool remainder) {
  if (zero_q(b)) return Status::zero_divide;
  if (zero_q(a)) return Status::ok;
  const u128 dividend = units_of(a);
  const u128 divisor = units_of(b);
  if (remainder) return store(a, get_sign(a), dividend % divisor);
  const u128 quotient = dividend * kUnit / divisor;
  if (quotient == 0) return Status::overflow;  // the quotient vanished below 1e-5
  return store(a, get_sign(a) != get_sign(b), quotient);
}

// An op outside the five known values returns invalid_op and leaves a unchanged.
Status do_math_amounts(Cell& a, const Cell& b, i32 op) {
  switch (static_cast<MathOp>(op)) {
    case MathOp::add: return add_amounts(a, b);
    case MathOp::subtract: return subtract_amounts(a, b);
    case MathOp::multiply: return multiply_amounts(a, b);
    case MathOp::divide: return divide_amounts(a, b, false);
    case MathOp::remainder: return divide_amounts(a, b, true);
  }
  return Status::invalid_op;
}

// Differing signs, or two zeros, are decided by sign alone. For two negatives the magnitude order
// is reversed, so -5 against -3 gives -1.
int compare_amounts_signed(const Cell& a, const Cell& b) {
  const int sa = sign_q(a);
  const int sb = sign_q(b);
  if (sa != sb || sa == 0) return (sa > sb) - (sa < sb);
  const int magnitude = compare_amounts(get_amount(a), get_amount(b));
  return sa > 0 ? magnitude : -magnitude;
}

// For 1.23 with a step of 0.05, below is 3000 and the half step is 2000, so the result is up,
// 1.25. With 0.025, below equals the remainder, so it is a tie: nearest goes to 0.05, while even
// picks down, 0, because down/step is 0. An up result past the limit is refused by store.
Status round_amount(Cell& v, const Cell& unit, RoundMode mode) {
  const u128 value = units_of(v);
  const u128 step = units_of(unit);
  if (value == 0 || step == 0) return Status::ok;
  const u128 below = value % step;  // distance down to the multiple under |v|
  if (below == 0) return Status::ok;
  const u128 down = value - below;
  const u128 up = value + (step - below);
  const bool negative = get_sign(v);
  const bool tie = below == step - below;
  u128 result = below < step - below ? down : up;  // nearest, ties away from zero
  switch (mode) {
    case RoundMode::down: result = down; break;
    case RoundMode::floor: result = negative ? up : down; break;
    case RoundMode::ceiling: result = negative ? down : up; break;
    case RoundMode::even:
      if (tie) result = (down / step) % 2 == 0 ? down : up;
      break;
    case RoundMode::half_down:
      if (tie) result = down;
      break;
    case RoundMode::half_ceiling:
      if (tie) result = negative ? down : up;
      break;
    case RoundMode::nearest: break;
  }
  return store(v, negative, result);
}

// Widening to 64 bits lets -2147483648 be negated without overflow.
Cell from_integer(i32 n) {
  Cell c{};
  const i64 wide = n;
  make_at(c, n < 0, 0, amount_of(static_cast<u128>(wide < 0 ? -wide : wide) * kUnit));
  return c;
}

// The fraction is dropped first, so $2147483647.9 still fits. A negative value may reach
// 2147483648.
bool overflow_q(const Cell& c) {
  const u128 whole = units_of(c) / kUnit;
  return get_sign(c) ? whole > 2147483648u : whole > 2147483647u;
}

// The whole part is negated in 64 bits, so -2147483648 is produced without overflowing before it
// is narrowed.
Status to_integer(const Cell& c, i32& n) {
  if (overflow_q(c)) return Status::integer_overflow;
  const i64 whole = static_cast<i64>(units_of(c) / kUnit);
  n = static_cast<i32>(get_sign(c) ? -whole : whole);
  return Status::ok;
}

bool float_overflow_q(double x) { return std::fabs(x) >= 1e17; }

bool float_underflow_q(double x) { return x != 0 && std::fabs(x) < 1e-5; }

// Strict mode counts the characters after the point, so 0.1234567 is refused; non-strict mode
// passes it on, and from_string keeps 0.12345.
Status from_float(double x, bool strict, Cell& out) {
  if (!std::isfinite(x) || float_overflow_q(x) || float_underflow_q(x)) return Status::bad_float;
  // Plain notation is certain in this range: the point lies between -4 and 17.
  const char* text = dtoa::form_float(x, 22, true);
  const bool negative = *text == '-';
  if (negative) ++text;
  const char* end = text + std::strlen(text);
  const char* point = std::strchr(text, '.');
  if (strict && point && end - point - 1 > kFractionDigits) return Status::bad_float;
  Cell made{};
  if (from_string(made, negative, text, point, end) != Status::ok) return Status::bad_float;
  out = made;
  return Status::ok;
}

// Formats all five decimals without grouping and parses that text, so the float carries the
// decimal value the text shows.
double to_float(const Cell& c) {
  if (zero_q(c)) return 0.0;
  char text[kTextSize];
  const int length = format_amount(get_amount(c), kFractionDigits, false, text);
  i32 unparsed = 0;
  const double x = dtoa::to_float(text, text + length, 0, unparsed);
  return get_sign(c) ? -x : x;
}

// Leading zeros are not counted as significant, and apostrophes are skipped. For example,
// "0'001.5" gives whole 1 and fraction 5, which is padded to 50000, giving 150000 units. "0.5" is
// accepted, but ".5" and "5." are refused.
Status from_string(Cell& out, bool negative, const char* start, const char* point,
                   const char* end) {
  const char* integer_end = point ? point : end;
  u128 whole = 0;
  int significant = 0;
  int integer_digits = 0;
  for (const char* p = start; p < integer_end; ++p) {
    if (*p == '\'') continue;
    if (!digit_q(*p)) return Status::bad_text;
    ++integer_digits;
    if (significant == 0 && *p == '0') continue;
    if (++significant > kIntegerDigits) return Status::bad_text;
    whole = whole * 10 + static_cast<u128>(*p - '0');
  }
  u128 fraction = 0;
  int fraction_digits = 0;
  for (const char* p = point ? point + 1 : end; p < end; ++p) {
    if (*p == '\'') continue;
    if (!digit_q(*p)) return Status::bad_text;
    if (++fraction_digits <= kFractionDigits) fraction = fraction * 10 + static_cast<u128>(*p - '0');
  }
  if (integer_digits == 0 || (point && fraction_digits == 0)) return Status::bad_text;
  for (int n = fraction_digits; n < kFractionDigits; ++n) fraction *= 10;
  Cell made{};
  make_at(made, negative, 0, amount_of(whole * kUnit + fraction));
  out = made;
  return Status::ok;
}

int format_amount(const Amount& amount, int fraction_digits, bool group, char* out) {
  int length = 0;
  int first = 1;
  while (first < kIntegerDigits && get_digit(amount, first) == 0) ++first;
  for (int n = first; n <= kIntegerDigits; ++n) {
    out[length++] = static_cast<char>('0' + get_digit(amount, n));
    const int to_the_right = kIntegerDigits - n;
    if (group && to_the_right > 0 && to_the_right % 3 == 0) out[length++] = '\'';
  }
  if (fraction_digits > kFractionDigits) fraction_digits = kFractionDigits;
  if (fraction_digits > 0) {
    out[length++] = '.';
    for (int n = 1; n <= fraction_digits; ++n) {
      out[length++] = static_cast<char>('0' + get_digit(amount, kIntegerDigits + n));
    }
  }
  out[length] = '\0';
  return length;
}

}  // namespace zel::money
