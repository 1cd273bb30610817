// Float and text conversion: Python-made reference data for digits, layout and reading, the
// round trip of every reference float, and the special texts and grammar corners.
#include "runtime/float_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

namespace zel {
namespace {

// Raw IEEE bits, so comparisons tell -0.0 from 0.0 and check exact rounding.
u64 bits_of(double x) { return std::bit_cast<u64>(x); }

// Takes bare hex digits without a prefix; from_chars leaves 0 when no digit parses.
u64 parse_hex(const std::string& s) {
  u64 v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v, 16);
  return v;
}

// `adjustment` is added to the decimal exponent ("50" with -2 reads 0.5). `unparsed` receives how
// many trailing characters were left unread ("12abc" gives 3).
double read(const std::string& text, i32 adjustment, i32& unparsed) {
  return dtoa::to_float(text.data(), text.data() + text.size(), adjustment, unparsed);
}

// One "D" line of the reference file: the double's bits, the digit limit (0 for the shortest
// digits that read back exactly), the dot-zero flag, and the expected digits, point and formatted
// text. The value is 0.digits × 10^point, so "12" with point 3 means 120.
struct DigitLine {
  u64 bits;
  i32 limit;
  int dot_zero;
  std::string digits;
  i32 point;
  std::string text;
};

void check_digit_line(const DigitLine& d, int line) {
  const double x = std::bit_cast<double>(d.bits);
  i32 point = 0;
  i32 count = 0;
  bool sign = false;
  // to_digits returns the digit string and writes point, sign and count. The count must equal the
  // string's length, and the sign must match the top bit.
  const std::string digits = dtoa::to_digits(x, d.limit, point, sign, count, d.dot_zero != 0);
  EXPECT_EQ(digits, d.digits) << "line " << line;
  EXPECT_EQ(point, d.point) << "line " << line;
  EXPECT_EQ(count, static_cast<i32>(d.digits.size())) << "line " << line;
  EXPECT_EQ(sign, (d.bits >> 63) != 0) << "line " << line;
  const std::string text = dtoa::form_float(x, d.limit, d.dot_zero != 0);
  EXPECT_EQ(text, d.text) << "line " << line;
  // Only the shortest-digit text (limit 0) must read back to the same bits and be consumed fully,
  // because a limited text has dropped digits.
  if (d.limit == 0) {
    i32 unparsed = -1;
    EXPECT_EQ(bits_of(read(text, 0, unparsed)), d.bits) << "round trip of " << text;
    EXPECT_EQ(unparsed, 0) << text;
  }
}

void check_parse_line(u64 bits, i32 adjustment, const std::string& text, int line) {
  i32 unparsed = -1;
  const double x = read(text, adjustment, unparsed);
  EXPECT_EQ(bits_of(x), bits) << "line " << line << ": " << text;
  EXPECT_EQ(unparsed, 0) << "line " << line << ": " << text;
}

// Lines of other kinds are skipped. The two counts make the test fail if the file yields no checks
// of either kind.
TEST(FloatText, AgreesWithPythonReference) {
  std::ifstream in(ZEL_SOURCE_DIR "/tests/data/float_text_reference.txt");
  ASSERT_TRUE(in) << "reference data missing";
  std::string line;
  int number = 0;
  int digit_lines = 0;
  int parse_lines = 0;
  while (std::getline(in, line)) {
    ++number;
    std::istringstream fields(line);
    std::string kind, hex;
    // Fields are split on whitespace, so each expected digit string and text must be a single
    // token.
    fields >> kind >> hex;
    if (kind == "D") {
      DigitLine d{parse_hex(hex), 0, 0, "", 0, ""};
      fields >> d.limit >> d.dot_zero >> d.digits >> d.point >> d.text;
      check_digit_line(d, number);
      ++digit_lines;
    } else if (kind == "P") {
      i32 adjustment = 0;
      std::string text;
      fields >> adjustment >> text;
      check_parse_line(parse_hex(hex), adjustment, text, number);
      ++parse_lines;
    }
  }
  EXPECT_GT(digit_lines, 0);
  EXPECT_GT(parse_lines, 0);
}

struct DigitsCase {
  double value;
  i32 limit;
  bool dot_zero;
  const char* digits;
  i32 point;
  bool sign;
};

// 9.96 cut to two digits carries out of the first digit to "1" with point 2, that is 10.
// Infinities, NaN and zeros give a whole text with a marker point, minus sign included. By
// contrast, -2.5 gives "25" and reports its sign only through `sign`.
TEST(FloatText, DigitsOfSpecialAndExtremeValues) {
  const double inf = std::numeric_limits<double>::infinity();
  const DigitsCase cases[] = {
      {0.1, 0, true, "1", 0, false},
      {5e-324, 0, true, "5", -323, false},
      {1.7976931348623157e308, 0, true, "17976931348623157", 309, false},
      {125.0, 2, true, "12", 3, false},  // an exact tie rounds to even
      {135.0, 2, true, "14", 3, false},
      {9.96, 2, true, "1", 2, false},  // the carry out of the first digit
      {-2.5, 0, true, "25", 1, true},
      {inf, 0, true, "1.#INF", dtoa::kSpecialPoint, false},
      {-inf, 0, true, "-1.#INF", dtoa::kSpecialPoint, true},
      {std::bit_cast<double>(0xFFF8000000000001ull), 0, true, "1.#NaN", dtoa::kSpecialPoint, true},
      {0.0, 0, true, "0.0", dtoa::kZeroPoint, false},
      {-0.0, 0, true, "-0.0", dtoa::kZeroPoint, true},
      {0.0, 0, false, "0", dtoa::kZeroPoint, false},
      {-0.0, 0, false, "-0", dtoa::kZeroPoint, true},
  };
  for (const DigitsCase& c : cases) {
    i32 point = 0;
    i32 count = 0;
    // Starts opposite to the expected sign, so a call that leaves `sign` unwritten fails.
    bool sign = !c.sign;
    const char* text = dtoa::to_digits(c.value, c.limit, point, sign, count, c.dot_zero);
    EXPECT_STREQ(text, c.digits) << c.value;
    EXPECT_EQ(point, c.point) << c.value;
    EXPECT_EQ(sign, c.sign) << c.value;
    EXPECT_EQ(count, static_cast<i32>(std::strlen(c.digits))) << c.value;
  }
}

struct FormCase {
  double value;
  i32 limit;
  bool dot_zero;
  const char* text;
};

// Plain layout covers 1e-7 up to 1e16, while 1e17 and 1e-8 switch to an exponent. The dot-zero
// flag adds ".0" to a whole number, in the mantissa too. A limit rounds the digits (12.3456789 to
// six gives 12.3457) but never adds digits beyond the shortest ones.
TEST(FloatText, FormLayout) {
  const FormCase cases[] = {
      {1.0, 0, true, "1.0"},
      {1.0, 0, false, "1"},
      {0.1, 0, true, "0.1"},
      {1e16, 0, true, "10000000000000000.0"},
      {1e17, 0, true, "1.0e17"},
      {1e17, 0, false, "1e17"},
      {1e-7, 0, true, "0.0000001"},
      {1e-8, 0, true, "1.0e-8"},
      {-2.5, 0, true, "-2.5"},
      {1.5e300, 0, true, "1.5e300"},
      {-1.5e-300, 0, true, "-1.5e-300"},
      {123456.789, 0, true, "123456.789"},
      {1e21, 22, true, "1.0e21"},
      {0.000123, 6, false, "0.000123"},
      {0.1, 22, true, "0.1"},  // the shortest digits win over a longer limit
      {12.3456789, 6, false, "12.3457"},
      {-0.0, 0, true, "-0.0"},
      {-0.0, 0, false, "-0"},
      {-std::numeric_limits<double>::infinity(), 0, true, "-1.#INF"},
      {-2.2250738585072014e-308, 0, true, "-2.2250738585072014e-308"},
      {-1.2345678901234568e-7, 0, true, "-0.00000012345678901234568"},  // longest plain text
  };
  for (const FormCase& c : cases) {
    EXPECT_STREQ(dtoa::form_float(c.value, c.limit, c.dot_zero), c.text) << c.value;
  }
}

struct ReadCase {
  const char* text;
  i32 adjustment;
  u64 bits;
  i32 unparsed;
};

// Each case gives the expected bits and how many characters stay unread. Special texts are read
// only after a single leading 1, in any letter case, and NaN of either sign reads as the same
// positive quiet NaN. Overflow gives infinity and underflow gives +0 even with a minus sign, while
// "-0.0" and "-0e7" keep it. 2^53+1 lies midway between two doubles and rounds to the even one,
// 2^53. Text without any digit reads 0 and leaves all of itself unread.
TEST(FloatText, ReadGrammarAndSpecialTexts) {
  const u64 inf = 0x7FF0000000000000ull;
  const u64 minus = 0x8000000000000000ull;
  const ReadCase cases[] = {
      {"1.#INF", 0, inf, 0},
      {"-1.#INF", 0, minus | inf, 0},
      {"1.#inf", 0, inf, 0},
      {"1.#NaN", 0, 0x7FF8000000000000ull, 0},
      {"-1.#nan", 0, 0x7FF8000000000000ull, 0},
      {"1.#X", 0, bits_of(1.0), 2},      // not a special text: stops at "#"
      {"12.#INF", 0, bits_of(12.0), 4},  // two digits before the point
      {"12abc", 0, bits_of(12.0), 3},
      {"1e5", 0, bits_of(1e5), 0},
      {"1E+05", 0, bits_of(1e5), 0},
      {"50", -2, bits_of(0.5), 0},
      {"1.5e1", -2, bits_of(0.15), 0},
      {"0.000123", 0, bits_of(0.000123), 0},
      {"-0.0", 0, bits_of(-0.0), 0},
      {"-0e7", 0, bits_of(-0.0), 0},
      {"-000", 0, bits_of(0.0), 0},
      {"1e400", 0, inf, 0},
      {"-1e400", 0, minus | inf, 0},
      {"1e-400", 0, 0, 0},
      {"-1e-400", 0, 0, 0},
      {"2.2250738585072011e-308", 0, 0x000FFFFFFFFFFFFFull, 0},
      {"9007199254740993", 0, bits_of(9007199254740992.0), 0},
      {"1e", 0, bits_of(1.0), 1},       // no exponent digits: stops at "e"
      {"1e+", 0, bits_of(1.0), 2},
      {"1e5x", 0, bits_of(1e5), 1},     // stops at the first non-digit of the exponent
      {"1e99999999999999999999", 0, inf, 0},
      {"1e-99999999999999999999", 0, 0, 0},
      {"", 0, 0, 0},
      {"-", 0, 0, 1},                   // no digit at all: nothing is a number
      {".", 0, 0, 1},
      {"+.e5", 0, 0, 4},
      {".5", 0, bits_of(0.5), 0},
      {"1.", 0, bits_of(1.0), 0},
  };
  for (const ReadCase& c : cases) {
    i32 unparsed = -1;
    const double x = read(c.text, c.adjustment, unparsed);
    EXPECT_EQ(bits_of(x), c.bits) << '"' << c.text << '"';
    EXPECT_EQ(unparsed, c.unparsed) << '"' << c.text << '"';
  }
}

TEST(FloatText, ReadsLongTextsWithDigitsBeyondTheKeptOnes) {
  // 0.5 + 2^-54 is the halfway point between 0.5 and its successor; any non-zero digit
  // after it, however far, must round up, and zeros alone must round to even (down).
  const std::string halfway = "0.500000000000000055511151231257827021181583404541015625";
  // A thousand zeros push the deciding digit far past the digits the reader keeps.
  const std::string zeros(1000, '0');
  i32 unparsed = -1;
  EXPECT_EQ(read(halfway + zeros, 0, unparsed), 0.5);
  EXPECT_EQ(unparsed, 0);
  EXPECT_EQ(read(halfway + zeros + "1", 0, unparsed), std::nextafter(0.5, 1.0));
  EXPECT_EQ(read(halfway + zeros + "1e0", 0, unparsed), std::nextafter(0.5, 1.0));
  // A thousand ones scaled by 10^-1000 read as 0.111…, whose nearest double is the one nearest
  // 1/9.
  const std::string leading_ones = std::string(1000, '1') + "e-1000";
  EXPECT_EQ(read(leading_ones, 0, unparsed), 1.0 / 9.0);
  EXPECT_EQ(unparsed, 0);
}

// form_float answers a pointer into one shared buffer that the next call overwrites, so each
// result is checked before the next call.
TEST(FloatText, ResultsLiveInOneBufferUntilTheNextCall) {
  const char* first = dtoa::form_float(-1.25, 0, true);
  EXPECT_STREQ(first, "-1.25");
  const char* second = dtoa::form_float(3.5, 0, true);
  EXPECT_STREQ(second, "3.5");
  // "-1.25" began one position before where "3.5" begins, so the text starts at a fixed place and
  // a minus sign goes just in front of it.
  EXPECT_EQ(first + 1, second) << "the sign takes the position before the text";
}

}  // namespace
}  // namespace zel
