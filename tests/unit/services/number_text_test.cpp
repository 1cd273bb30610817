// Text-to-number conversions: exact cases, every character unit, and random texts checked
// against Python's int() and float() (tests/data/number_text_cases.txt).
#include "services/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zel::lexer {
namespace {

// The text as code points in units of `unit` bytes (little-endian).
std::vector<u8> in_units(const std::string& text, int unit) {
  // Each byte becomes one character followed by unit - 1 zero bytes, so only single-byte code
  // points can be built. The converters get text.size() as a character count, not a byte count.
  std::vector<u8> bytes;
  for (unsigned char c : text) {
    bytes.push_back(c);
    for (int i = 1; i < unit; ++i) bytes.push_back(0);
  }
  return bytes;
}

i32 to_integer(const std::string& text, int unit, i32* error) {
  const auto units = in_units(text, unit);
  return text_to_integer(units.data(), static_cast<i32>(text.size()), unit, error);
}

double to_float(const std::string& text, int unit, i32* error) {
  const auto units = in_units(text, unit);
  return text_to_float(units.data(), static_cast<i32>(text.size()), unit, error);
}

// The negative range reaches -2147483648, while 2147483648 overflows. A sign or separator alone,
// empty text and an inner space are invalid, and too many digits report overflow rather than
// invalid text.
TEST(NumberText, Integers) {
  static const struct {
    const char* text;
    i32 value;
    i32 error;
  } cases[] = {
      {"1'000", 1000, 0},         {"12a", 0, kInvalidText},   {"2147483647", 2147483647, 0},
      {"2147483648", 0, kOverflow}, {"-2147483648", INT32_MIN, 0},
      {"-21474836480", 0, kOverflow}, {"+", 0, kInvalidText}, {"", 0, kInvalidText},
      {"-", 0, kInvalidText},     {"+42", 42, 0},             {"-0", 0, 0},
      {"'", 0, kInvalidText},     {"1 2", 0, kInvalidText},   {"99999999999999999999", 0, kOverflow},
  };
  // Every case runs at unit widths 1, 2 and 4 to check the stride through the text.
  for (int unit : {1, 2, 4}) {
    for (const auto& c : cases) {
      i32 error = 0;
      EXPECT_EQ(to_integer(c.text, unit, &error), c.value) << c.text << " unit " << unit;
      EXPECT_EQ(error, c.error) << c.text << " unit " << unit;
    }
  }
}

TEST(NumberText, WideCharactersAreNotDigits) {
  const u16 text[] = {'1', 0x0661};  // ARABIC-INDIC DIGIT ONE
  i32 error = 0;
  // Only ASCII digits count, so the second character makes the whole text invalid.
  text_to_integer(text, 2, 2, &error);
  EXPECT_EQ(error, kInvalidText);
}

TEST(NumberText, Floats) {
  static const struct {
    const char* text;
    double value;
  } cases[] = {
      {"1,5", 1.5},     {"1'000.25", 1000.25}, {"1.", 1.0},     {".5", 0.5},
      {"-2.5e-3", -0.0025}, {"1e400", HUGE_VAL}, {"-1e400", -HUGE_VAL}, {"9007199254740993", 9007199254740992.0},
      {"2.2250738585072011e-308", 2.2250738585072011e-308},
  };
  for (int unit : {1, 2, 4}) {
    for (const auto& c : cases) {
      i32 error = 0;
      EXPECT_EQ(to_float(c.text, unit, &error), c.value) << c.text;
      EXPECT_EQ(error, 0) << c.text;
    }
  }
  // Each invalid text gives NaN and kInvalidText; "1.#INF" is rejected here even though the lexer
  // loads it.
  for (const char* bad : {"1e", "1e+", "", "abc", "1.#INF", "1''0", "--", "."}) {
    i32 error = 0;
    EXPECT_TRUE(std::isnan(to_float(bad, 1, &error))) << bad;
    EXPECT_EQ(error, kInvalidText) << bad;
  }
  i32 error = 0;
  // 313 digits are rejected as invalid, while 312 digits still convert.
  EXPECT_TRUE(std::isnan(to_float(std::string(313, '1'), 1, &error)));
  EXPECT_EQ(error, kInvalidText);
  error = 0;
  EXPECT_EQ(to_float(std::string(312, '1'), 1, &error), HUGE_VAL);  // long digits overflow
  const std::string ones(300, '1');
  // At 300 digits the result must equal strtod's exactly.
  EXPECT_EQ(to_float(ones, 1, &error), std::strtod(ones.c_str(), nullptr));
  EXPECT_EQ(error, 0);
}

TEST(NumberText, ZerosAndUnderflowFollowTheRuntimeRules) {
  i32 error = 0;
  // A signed integer-like zero ("-000") comes back as +0, and "-0.0" keeps its sign. Underflow
  // gives +0 even for a negative text.
  EXPECT_FALSE(std::signbit(to_float("-000", 1, &error)));
  EXPECT_TRUE(std::signbit(to_float("-0.0", 1, &error)));
  EXPECT_EQ(to_float("-1e-400", 1, &error), 0.0);
  EXPECT_FALSE(std::signbit(to_float("-1e-400", 1, &error)));
  EXPECT_EQ(error, 0);
}

TEST(NumberText, Money) {
  static const struct {
    const char* text;
    bool ok;
    bool negative;
    i32 currency, digits, point;
  } cases[] = {
      {"USD$12.50", true, false, 0, 4, 6}, {"$12.50", true, false, -1, 1, 3},
      {"-$3", true, true, -1, 2, -1},      {"12", true, false, -1, 0, -1},
      {"+EUR$1'234", true, false, 1, 5, -1}, {"US$1", false, false, 0, 0, 0},
      {"USD12", false, false, 0, 0, 0},    {"$12.", false, false, 0, 0, 0},
      {"$1,5", false, false, 0, 0, 0},     {"$'1", false, false, 0, 0, 0},
      {"$1''2", false, false, 0, 0, 0},    {"$1'", false, false, 0, 0, 0},
      {"$1.2'3", false, false, 0, 0, 0},   {"$.5", false, false, 0, 0, 0},
      {"$", false, false, 0, 0, 0},        {"", false, false, 0, 0, 0},
      {"$1.2.3", false, false, 0, 0, 0},
  };
  for (int unit : {1, 2, 4}) {
    for (const auto& c : cases) {
      const auto units = in_units(c.text, unit);
      i32 error = 0;
      MoneyText parts{};
      const bool ok = money_text_parts(units.data(), static_cast<i32>(std::string(c.text).size()),
                                       unit, &error, &parts);
      ASSERT_EQ(ok, c.ok) << c.text;
      // A rejected text must also report kInvalidText, and an accepted one must report no error.
      EXPECT_EQ(error, ok ? 0 : kInvalidText) << c.text;
      if (!ok) continue;
      EXPECT_EQ(parts.negative, c.negative) << c.text;
      EXPECT_EQ(parts.currency, c.currency) << c.text;
      EXPECT_EQ(parts.digits, c.digits) << c.text;
      EXPECT_EQ(parts.point, c.point) << c.text;
    }
  }
}

TEST(NumberText, RandomTextsAgreeWithPython) {
  std::ifstream file(ZEL_SOURCE_DIR "/tests/data/number_text_cases.txt");
  ASSERT_TRUE(file.good());
  std::string line;
  int checked = 0;
  while (std::getline(file, line)) {
    std::istringstream in(line);
    std::string kind, text, expected;
    in >> kind >> text >> expected;
    i32 error = 0;
    if (kind == "I") {
      const i32 value = to_integer(text, 1, &error);
      if (expected == "overflow") {
        EXPECT_EQ(error, kOverflow) << text;
      } else {
        EXPECT_EQ(error, 0) << text;
        EXPECT_EQ(value, std::stol(expected)) << text;
      }
    } else {
      // Every third line overall is converted as 4-byte units and the rest as single bytes;
      // integers are always converted as single bytes.
      const double value = to_float(text, checked % 3 == 0 ? 4 : 1, &error);
      EXPECT_EQ(error, 0) << text;
      EXPECT_EQ(value, std::strtod(expected.c_str(), nullptr)) << text;
    }
    ++checked;
  }
  // Guards against an empty or unreadable data file passing without checking anything.
  EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace zel::lexer
