// Money arithmetic: the four operations and the remainder against Python's decimal (reference
// data), then the digit layout, overflow and zero-divide statuses, rounding, and the integer,
// float and text conversions with their limits.
#include "datatypes/money_math.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

namespace zel::money {
namespace {

// Parses a plain decimal such as "-1.5" into a money cell. A leading '-' sets the negative flag
// and is skipped, so `start` points at "1.5". `strchr` finds the point, or yields null when there
// is none; this works because `std::string` data ends in a NUL. A parse that does not return ok
// fails the current test, but the cell is still returned.
Cell money(const std::string& s) {
  const bool negative = !s.empty() && s[0] == '-';
  const char* start = s.data() + (negative ? 1 : 0);
  const char* end = s.data() + s.size();
  const char* point = std::strchr(start, '.');
  Cell c{};
  EXPECT_EQ(from_string(c, negative, start, point, end), Status::ok) << s;
  return c;
}

// Formats with `kFractionDigits` and no grouping, then prefixes '-' from the sign. This gives the
// five-digit form used throughout, e.g. "-1.50000".
std::string text(const Cell& c) {
  char digits[kTextSize];
  format_amount(get_amount(c), kFractionDigits, false, digits);
  std::string s = negative_q(c) ? "-" : "";
  s.append(digits);
  return s;
}

// Turns a status into the token the reference data uses, so results and failures compare as plain
// strings. Any other status shows as "unexpected status" and fails the comparison.
std::string outcome(Status status, const Cell& c) {
  switch (status) {
    case Status::ok: return text(c);
    case Status::overflow: return "overflow";
    case Status::zero_divide: return "zero-divide";
    default: return "unexpected status";
  }
}

// Keeps a byte copy of the left operand. An operation that fails must leave its target exactly as
// it was, not half written.
std::string apply(const std::string& a, const std::string& b, MathOp op) {
  Cell left = money(a);
  const Cell before = left;
  const Status status = do_math_amounts(left, money(b), static_cast<i32>(op));
  if (status != Status::ok) {
    EXPECT_EQ(std::memcmp(&left, &before, sizeof left), 0) << "failed operation changed " << a;
  }
  return outcome(status, left);
}

// Each data line holds two operands followed by five expected results, in the order add, subtract,
// multiply, divide and remainder. Blank lines and lines starting with '#' are skipped. The final
// count check makes a truncated or nearly empty file fail instead of passing vacuously.
TEST(MoneyMath, ArithmeticMatchesPythonDecimal) {
  std::ifstream in(ZEL_SOURCE_DIR "/tests/data/money_reference.txt");
  ASSERT_TRUE(in) << "missing tests/data/money_reference.txt";
  std::string line;
  int lines = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string a, b, expected[5];
    fields >> a >> b;
    for (std::string& e : expected) fields >> e;
    const MathOp ops[] = {MathOp::add, MathOp::subtract, MathOp::multiply, MathOp::divide,
                          MathOp::remainder};
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(apply(a, b, ops[i]), expected[i]) << a << " op " << i << " " << b;
    }
    ++lines;
  }
  EXPECT_GT(lines, 1000);
}

// Seventeen integer digits plus five fraction digits give 22 digits. These sit two per byte, most
// significant first, starting at byte 5 of the cell. `count_digits` counts from the highest
// nonzero digit, so 0.00003 has 1, and zero still counts as 1.
TEST(MoneyMath, DigitsLiveInPackedNibbles) {
  const Cell c = money("12345678901234567.89012");
  const u8* bytes = reinterpret_cast<const u8*>(&c);
  const u8 expected[] = {0x12, 0x34, 0x56, 0x78, 0x90, 0x12, 0x34, 0x56, 0x78, 0x90, 0x12};
  EXPECT_EQ(std::memcmp(bytes + 5, expected, sizeof expected), 0);
  EXPECT_EQ(type_of(&c), TYPE_MONEY);
  EXPECT_EQ(get_digit(get_amount(c), 17), 7);
  EXPECT_EQ(count_digits(get_amount(c)), 22);
  EXPECT_EQ(count_digits(get_amount(money("0.00003"))), 1);
  EXPECT_EQ(count_digits(get_amount(money("0"))), 1);
  Cell n = money("-1.5");
  // The sign lives in the header flag and the currency in the low byte of `data1`. Setting a
  // currency therefore leaves the amount text unchanged.
  EXPECT_TRUE(n.header & kSignFlag);
  set_currency(n, 7);
  EXPECT_EQ(n.data1 & 0xFF, 7u);
  EXPECT_EQ(text(n), "-1.50000");
}

// Zero with its sign flag set still reports sign 0 and compares equal to plain zero. Without the
// strict flag, a currency-less operand matches any currency; with it, the currencies must be the
// same.
TEST(MoneyMath, SignsAndComparison) {
  Cell negative_zero = money("0");
  set_sign(negative_zero, true);
  EXPECT_EQ(sign_q(negative_zero), 0);
  EXPECT_EQ(compare_amounts_signed(negative_zero, money("0")), 0);
  struct Case {
    const char* a;
    const char* b;
    int expected;
  };
  const Case cases[] = {{"1", "2", -1}, {"-1", "-2", 1}, {"-1", "0", -1}, {"3.5", "3.5", 0},
                        {"-0.00001", "0.00001", -1}, {"100", "99.99999", 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(compare_amounts_signed(money(c.a), money(c.b)), c.expected) << c.a << " " << c.b;
  }
  Cell a = money("1");
  Cell b = money("1");
  set_currency(a, 2);
  EXPECT_TRUE(same_currencies_q(a, b, false));
  EXPECT_FALSE(same_currencies_q(a, b, true));
  set_currency(b, 3);
  EXPECT_FALSE(same_currencies_q(a, b, false));
}

// Subtracting leaves the target's currency 4 in place, even though the result changes sign (5 - 7
// = -2). An op code outside the known operations reports `invalid_op` instead of computing.
TEST(MoneyMath, ArithmeticKeepsTheTargetCurrencyAndRefusesUnknownOps) {
  Cell a = money("5");
  set_currency(a, 4);
  ASSERT_EQ(subtract_amounts(a, money("7")), Status::ok);
  EXPECT_EQ(text(a), "-2.00000");
  EXPECT_EQ(get_currency(a), 4);
  EXPECT_EQ(do_math_amounts(a, money("1"), 5), Status::invalid_op);
}

// The unit is the multiple to round to, and its sign is ignored: 17 to -5 gives 15. A zero unit
// leaves the value unchanged. Rounding 99999999999999999.5 up would need an 18th integer digit, so
// it overflows, while rounding down fits. For even: 0.75 / 0.5 = 1.5 halves, and the tie goes to
// 2, giving 1.00000.
TEST(MoneyMath, Rounding) {
  struct Case {
    const char* value;
    const char* unit;
    RoundMode mode;
    const char* expected;
  };
  const Case cases[] = {
      {"2.5", "1", RoundMode::nearest, "3.00000"},
      {"-2.5", "1", RoundMode::nearest, "-3.00000"},
      {"2.49999", "1", RoundMode::nearest, "2.00000"},
      {"2.7", "1", RoundMode::down, "2.00000"},
      {"-2.7", "1", RoundMode::down, "-2.00000"},
      {"-2.2", "1", RoundMode::floor, "-3.00000"},
      {"2.2", "1", RoundMode::floor, "2.00000"},
      {"2.2", "1", RoundMode::ceiling, "3.00000"},
      {"-2.7", "1", RoundMode::ceiling, "-2.00000"},
      {"1.234", "0.01", RoundMode::nearest, "1.23000"},
      {"17", "5", RoundMode::nearest, "15.00000"},
      {"17", "-5", RoundMode::nearest, "15.00000"},
      {"2.5", "1", RoundMode::even, "2.00000"},
      {"3.5", "1", RoundMode::even, "4.00000"},
      {"3.6", "1", RoundMode::even, "4.00000"},
      {"25.25", "0.5", RoundMode::even, "25.00000"},  // 50 halves is the even multiple
      {"0.75", "0.5", RoundMode::even, "1.00000"},
      {"2.5", "1", RoundMode::half_down, "2.00000"},
      {"-2.5", "1", RoundMode::half_down, "-2.00000"},
      {"2.5", "1", RoundMode::half_ceiling, "3.00000"},
      {"-2.5", "1", RoundMode::half_ceiling, "-2.00000"},
      {"0.15", "0.1", RoundMode::half_down, "0.10000"},
      // an exact multiple never moves
      {"3", "1", RoundMode::ceiling, "3.00000"},
      {"-3", "1", RoundMode::floor, "-3.00000"},
      {"15", "5", RoundMode::ceiling, "15.00000"},
      {"-0.3", "0.1", RoundMode::floor, "-0.30000"},
      {"0", "1", RoundMode::ceiling, "0.00000"},
      {"7.3", "0", RoundMode::ceiling, "7.30000"},
      {"99999999999999999.5", "1", RoundMode::nearest, "overflow"},
      {"99999999999999999.5", "1", RoundMode::down, "99999999999999999.00000"},
  };
  for (const Case& c : cases) {
    Cell v = money(c.value);
    const Status status = round_amount(v, money(c.unit), c.mode);
    EXPECT_EQ(outcome(status, v), c.expected)
        << c.value << " to " << c.unit << " mode " << static_cast<int>(c.mode);
  }
}

// Conversion truncates toward zero: -12.9 gives -12, and -2147483648.5 still fits as `INT32_MIN`.
// Values outside i32 report `integer_overflow` and expect `n` to stay 0. The lower bound is
// written as -2147483647 - 1 because 2147483648 is not an int literal.
TEST(MoneyMath, Integers) {
  struct Case {
    const char* amount;
    Status status;
    i32 value;
  };
  const Case cases[] = {
      {"2147483647.99", Status::ok, 2147483647},
      {"-2147483648.5", Status::ok, -2147483647 - 1},
      {"-2147483648.99999", Status::ok, -2147483647 - 1},
      {"2147483648", Status::integer_overflow, 0},
      {"-2147483649", Status::integer_overflow, 0},
      {"99999999999", Status::integer_overflow, 0},
      {"-12.9", Status::ok, -12},
      {"0", Status::ok, 0},
  };
  for (const Case& c : cases) {
    i32 n = 0;
    EXPECT_EQ(to_integer(money(c.amount), n), c.status) << c.amount;
    EXPECT_EQ(n, c.value) << c.amount;
  }
  EXPECT_EQ(text(from_integer(-2147483647 - 1)), "-2147483648.00000");
  EXPECT_EQ(text(from_integer(2147483647)), "2147483647.00000");
  EXPECT_EQ(text(from_integer(0)), "0.00000");
  const Cell three = from_integer(3);
  EXPECT_EQ(type_of(&three), TYPE_MONEY);
}

// Non-strict conversion truncates past five fraction digits, so 0.123456 becomes 0.12345 and not
// 0.12346. Strict conversion refuses it instead. 1e17 needs 18 integer digits and is refused,
// while 1e16 fits. 1e-6 is refused even when non-strict, and so are infinity and NaN.
TEST(MoneyMath, Floats) {
  struct Case {
    double x;
    bool strict;
    const char* expected;  // nullptr: refused
  };
  const Case cases[] = {
      {0.1, true, "0.10000"},       {0.123456, false, "0.12345"}, {0.123456, true, nullptr},
      {-2.5, true, "-2.50000"},     {0.0, true, "0.00000"},        {1e17, false, nullptr},
      {-1e17, false, nullptr},      {1e-6, false, nullptr},        {1e-5, true, "0.00001"},
      {1e16, true, "10000000000000000.00000"},
      {std::numeric_limits<double>::infinity(), false, nullptr},
      {std::numeric_limits<double>::quiet_NaN(), false, nullptr},
      {123456789.125, true, "123456789.12500"},
  };
  for (const Case& c : cases) {
    Cell out{};
    const Status status = from_float(c.x, c.strict, out);
    if (c.expected) {
      ASSERT_EQ(status, Status::ok) << c.x;
      EXPECT_EQ(text(out), c.expected) << c.x;
    } else {
      EXPECT_EQ(status, Status::bad_float) << c.x;
    }
  }
  // The largest amount converts to the nearest double, which equals 1e17.
  EXPECT_EQ(to_float(money("0.1")), 0.1);
  EXPECT_EQ(to_float(money("-1234.56789")), -1234.56789);
  EXPECT_EQ(to_float(money("99999999999999999.99999")), 1e17);
  EXPECT_EQ(to_float(money("0")), 0.0);
}

// A refused text leaves the target at its old 42. Apostrophes are separators that are skipped.
// Leading zeros do not count toward the 17 integer digits. A point needs digits on both sides, and
// text made only of separators is refused.
TEST(MoneyMath, Text) {
  struct Case {
    const char* digits;
    bool has_point;
    const char* expected;  // nullptr: refused
  };
  const Case cases[] = {
      {"1.123456", true, "1.12345"},
      {"1'000'000.5", true, "1000000.50000"},
      {"99999999999999999", false, "99999999999999999.00000"},
      {"00099999999999999999", false, "99999999999999999.00000"},
      {"123456789012345678", false, nullptr},  // 18 integer digits are refused
      {"100000000000000000.5", true, nullptr},
      {".5", true, nullptr},
      {"5.", true, nullptr},
      {"1x", false, nullptr},
      {"''", false, nullptr},
  };
  for (const Case& c : cases) {
    const std::string s = c.digits;
    const char* point = c.has_point ? std::strchr(s.data(), '.') : nullptr;
    Cell out = money("42");
    const Status status = from_string(out, false, s.data(), point, s.data() + s.size());
    if (c.expected) {
      ASSERT_EQ(status, Status::ok) << s;
      EXPECT_EQ(text(out), c.expected) << s;
    } else {
      EXPECT_EQ(status, Status::bad_text) << s;
      EXPECT_EQ(text(out), "42.00000") << s;
    }
  }
  // `format_amount` returns the length it wrote; 12 for "1'234'567.89". It truncates the fraction
  // (0.129 gives 0.12). Asking for 9 digits still yields only five fraction digits.
  char out[kTextSize];
  const Amount grouped = get_amount(money("1234567.891"));
  EXPECT_EQ(format_amount(grouped, 2, true, out), 12);
  EXPECT_STREQ(out, "1'234'567.89");
  format_amount(grouped, 0, false, out);
  EXPECT_STREQ(out, "1234567");
  format_amount(get_amount(money("0.129")), 2, true, out);
  EXPECT_STREQ(out, "0.12");
  format_amount(get_amount(money("99999999999999999.99999")), 9, true, out);
  EXPECT_STREQ(out, "99'999'999'999'999'999.99999");
}

}  // namespace
}  // namespace zel::money
