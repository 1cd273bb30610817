// Text-to-number conversions (number_text.h).
#include "services/number_text.h"

#include <cstring>
#include <limits>

#include "services/lexer_text.h"

namespace zel::lexer {

namespace {

// Gives random access to code points stored unit bytes each, little-endian; any unit other than 1
// and 2 reads 4 bytes.
class Units {
 public:
  Units(const void* first, int unit) : p_(static_cast<const u8*>(first)), unit_(unit) {}
  u32 operator[](i32 i) const {
    const u8* q = p_ + static_cast<size_t>(i) * static_cast<size_t>(unit_);
    if (unit_ == 1) return *q;
    if (unit_ == 2) return static_cast<u32>(q[0] | q[1] << 8);
    return static_cast<u32>(q[0] | q[1] << 8 | q[2] << 16) | static_cast<u32>(q[3]) << 24;
  }

 private:
  const u8* p_;
  int unit_;
};

bool digit_cp(u32 c) { return c >= '0' && c <= '9'; }
bool letter_cp(u32 c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// These are the only characters text_to_float lets into its byte buffer. They are checked before
// narrowing, so a wide code point cannot truncate into one of them.
bool number_char_q(u32 c) {
  return digit_cp(c) || c == '.' || c == ',' || c == '\'' || c == '+' || c == '-' || c == 'e' ||
         c == 'E';
}

// Returns 0 so that callers can set the error and give their result in one statement;
// money_text_parts pairs it with false through a comma.
i32 fail(i32* error, i32 code) {
  *error = code;
  return 0;
}

}  // namespace

namespace {

// The code point at index i of text stored in Unit bytes a character (any unit but 1 and 2 is 4).
template <int Unit>
u32 unit_at(const u8* p, i32 i) {
  const u8* q = p + static_cast<size_t>(i) * Unit;
  if constexpr (Unit == 1) return *q;
  if constexpr (Unit == 2) return static_cast<u32>(q[0] | q[1] << 8);
  return static_cast<u32>(q[0] | q[1] << 8 | q[2] << 16) | static_cast<u32>(q[3]) << 24;
}

// text_to_integer for one unit, so that the digit loop reads its characters directly.
template <int Unit>
i32 integer_of(const u8* p, i32 count, i32* error) {
  if (count <= 0) return fail(error, kInvalidText);
  i32 i = 0;
  const u32 first = unit_at<Unit>(p, 0);
  const bool negative = first == '-';
  if (first == '+' || first == '-') {
    if (count == 1) return fail(error, kInvalidText);
    i = 1;
  }
  // The limit depends on the sign, so "-2147483648" is accepted and "2147483648" overflows.
  // Checking after each digit in u64 keeps the product from wrapping.
  const u64 limit = negative ? 2147483648ULL : 2147483647ULL;
  u64 value = 0;
  bool any_digit = false;
  for (; i < count; ++i) {
    const u32 c = unit_at<Unit>(p, i);
    // Apostrophes are skipped wherever they stand, but a text of only apostrophes fails for having
    // no digit.
    if (c == '\'') continue;
    if (!digit_cp(c)) return fail(error, kInvalidText);
    value = value * 10 + (c - '0');
    any_digit = true;
    if (value > limit) return fail(error, kOverflow);
  }
  if (!any_digit) return fail(error, kInvalidText);
  // Negating through i64 avoids overflowing i32 for 2147483648.
  return negative ? static_cast<i32>(-static_cast<i64>(value)) : static_cast<i32>(value);
}

}  // namespace

i32 text_to_integer(const void* first, i32 count, int unit, i32* error) {
  const u8* p = static_cast<const u8*>(first);
  if (unit == 1) return integer_of<1>(p, count, error);
  if (unit == 2) return integer_of<2>(p, count, error);
  return integer_of<4>(p, count, error);
}

double text_to_float(const void* first, i32 count, int unit, i32* error) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  const Units text(first, unit);
  // This bound matches float_syntax_q and decimal_to_double, and it keeps the copy within buffer.
  if (count <= 0 || count >= 313) {
    *error = kInvalidText;
    return kNaN;
  }
  u8 buffer[313];
  for (i32 i = 0; i < count; ++i) {
    const u32 c = text[i];
    if (!number_char_q(c)) {
      *error = kInvalidText;
      return kNaN;
    }
    // "1,5" becomes "1.5", so the checks below see only ASCII bytes.
    buffer[i] = static_cast<u8>(c == ',' ? '.' : c);
  }
  double value = 0;
  if (!float_syntax_q(buffer, buffer + count) ||
      !decimal_to_double(buffer, buffer + count, 0, &value)) {
    *error = kInvalidText;
    return kNaN;
  }
  return value;
}

namespace {

// The amount after the currency: digits, single apostrophes between digits, one point with
// digits after it.
bool amount_ok(const Units& text, i32 start, i32 count, i32* point) {
  // The amount must not be empty. An apostrophe or the point must follow a digit and must not end
  // the text, so "1." and "'1" fail, and only digits may come after the point.
  if (start >= count) return false;
  *point = -1;
  for (i32 i = start; i < count; ++i) {
    const u32 c = text[i];
    if (digit_cp(c)) continue;
    const bool after_digit = i > start && digit_cp(text[i - 1]);
    if (c == '\'') {
      if (!after_digit || i + 1 == count || *point >= 0) return false;
    } else if (c == '.') {
      if (!after_digit || i + 1 == count || *point >= 0) return false;
      *point = i;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

bool money_text_parts(const void* first, i32 count, int unit, i32* error, MoneyText* parts) {
  const Units text(first, unit);
  *parts = MoneyText{false, -1, 0, -1, count};
  if (count < 1) return fail(error, kInvalidText), false;
  i32 i = 0;
  parts->negative = text[0] == '-';
  if (text[0] == '+' || text[0] == '-') ++i;
  // A currency needs three letters, then '$', then at least one more character. In
  // "-USD$1'234.50", currency is 1 and digits is 5; "$12" gives digits 1.
  if (i < count && letter_cp(text[i])) {
    if (count - i < 5 || !letter_cp(text[i + 1]) || !letter_cp(text[i + 2]) ||
        text[i + 3] != '$') {
      return fail(error, kInvalidText), false;
    }
    parts->currency = i;
    i += 4;
  } else if (i < count && text[i] == '$') {
    ++i;
  }
  parts->digits = i;
  if (!amount_ok(text, i, count, &parts->point)) return fail(error, kInvalidText), false;
  return true;
}

}  // namespace zel::lexer
