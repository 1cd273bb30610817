// float! and percent!: texts of every kind, near-equality and comparison, the arithmetic and its
// result types (integer! and percent! hand-offs included), rounding with every flag, make and to.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "datatypes/integer.h"
#include "datatypes/money_math.h"
#include "datatypes/percent.h"
#include "number_values.h"
#include "services/lexer.h"

namespace zel::test {
namespace {

using FloatTest = Numbers;

// kNaN is const rather than constexpr because std::nan is not a constant expression.
constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::nan("");

// form gives the pretty text, rounded to 16 significant digits, so 0.1 + 0.2 forms as "0.3". mold
// gives the 17-digit text that reads back to the same double. mold writes plain decimals from 1e-7
// up to 1e16 and switches to exponents at 1e-8 and 1e17, while form already uses an exponent at
// 1.5e-5 and 1e16. Pretty form also shows 1e-300 and -0.0 as "0.0".
TEST_F(FloatTest, FormAndMoldTexts) {
  struct Case { double value; const char* form; const char* mold; } cases[] = {
      {1.0, "1.0", "1.0"},
      {1e20, "1.0e20", "1.0e20"},
      {1.5e-5, "1.5e-5", "0.000015"},
      {1e16, "1.0e16", "10000000000000000.0"},
      {1e17, "1.0e17", "1.0e17"},
      {1e-7, "1.0e-7", "0.0000001"},
      {1e-8, "1.0e-8", "1.0e-8"},
      {-0.0, "0.0", "-0.0"},
      {0.1 + 0.2, "0.3", "0.30000000000000004"},
      {0.1 + 0.7, "0.8", "0.7999999999999999"},
      {1.0 / 3, "0.3333333333333333", "0.3333333333333333"},
      {123456789012345678.0, "1.234567890123457e17", "1.2345678901234568e17"},
      {1e-300, "0.0", "1.0e-300"},
      {kInf, "1.#INF", "1.#INF"},
      {-kInf, "-1.#INF", "-1.#INF"},
      {kNaN, "1.#NaN", "1.#NaN"}};
  for (const Case& c : cases) {
    EXPECT_EQ(form(flt(c.value)), c.form) << c.mold;
    EXPECT_EQ(mold(flt(c.value)), c.mold);
  }
  // pretty_print_q is a global switch. With it off, form gives the same digits as mold, including
  // the sign of -0.0 and the tiny exponent.
  float_::pretty_print_q = false;
  EXPECT_EQ(form(flt(0.1 + 0.7)), "0.7999999999999999");
  EXPECT_EQ(form(flt(1e-300)), "1.0e-300");
  EXPECT_EQ(form(flt(-0.0)), "-0.0");
}

// Every text of the Python-made reference: float!, percent! and seconds, pretty on and off.
TEST_F(FloatTest, FormMatchesPythonReference) {
  // ZEL_SOURCE_DIR locates the data file in the source tree, so the test does not depend on the
  // working folder.
  std::ifstream in(ZEL_SOURCE_DIR "/tests/data/float_form_reference.txt");
  ASSERT_TRUE(in) << "missing tests/data/float_form_reference.txt";
  std::string line;
  int count = 0;
  while (std::getline(in, line)) {
    // Blank lines and lines starting with # are skipped. Every other line holds a tag, the
    // double's 64 bits in hex, the formatter kind, the pretty flag and the expected text.
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string tag, bits, text;
    int kind = 0, pretty = 0;
    fields >> tag >> bits >> kind >> pretty >> text;
    // Building the double from its bit pattern gives exactly the value the reference was made
    // from, with no decimal parsing in between.
    const double x = float_::from_bits(std::strtoull(bits.c_str(), nullptr, 16));
    // The pretty flag is set again for each line because it is global state shared by every call.
    float_::pretty_print_q = pretty != 0;
    EXPECT_STREQ(float_::form_float(x, kind), text.c_str()) << line;
    ++count;
  }
  // The count check keeps a truncated or mostly skipped file from passing with few or no
  // comparisons.
  EXPECT_GT(count, 4000);
}

// A percent cell stores the fraction, and its text is the fraction times 100. It drops the ".0"
// that float! texts keep, for example 0.123 gives "12.3%" and 1e-10 gives "1e-8%". form and mold
// agree here.
TEST_F(FloatTest, PercentTexts) {
  struct Case { double value; const char* text; } cases[] = {
      {0.5, "50%"}, {0.0, "0%"}, {-0.25, "-25%"}, {0.123, "12.3%"}, {1e-10, "1e-8%"},
      {1.0, "100%"}, {0.07, "7%"}, {1e18, "1e20%"}};
  for (const Case& c : cases) {
    EXPECT_EQ(form(pct(c.value)), c.text) << c.value;
    EXPECT_EQ(mold(pct(c.value)), c.text) << c.value;
  }
}

TEST_F(FloatTest, OtherKindsOfTheFormatter) {
  // VECTOR32 formats at single precision, so 0.1f shows as "0.1" rather than its double expansion.
  // A whole value still gets ".0".
  EXPECT_STREQ(float_::form_float(0.1f, float_::VECTOR32), "0.1");
  EXPECT_STREQ(float_::form_float(3.0, float_::VECTOR32), "3.0");
  // COORDINATE drops ".0" and shows 1e-20 as "0". PERCENT32 takes a value already scaled to
  // percent, and SECONDS keeps six significant digits, so 12.3456789 gives 12.3457.
  EXPECT_STREQ(float_::form_float(3.0, float_::COORDINATE), "3");
  EXPECT_STREQ(float_::form_float(1e-20, float_::COORDINATE), "0");
  EXPECT_STREQ(float_::form_float(2.5e20, float_::COORDINATE), "2.5e20");
  EXPECT_STREQ(float_::form_float(50.0, float_::PERCENT32), "50%");
  EXPECT_STREQ(float_::form_float(12.3456789, float_::SECONDS), "12.3457");
}

// The tolerance counts representable steps. 1e-15 above 1.0 is about 4.5 steps and passes, 1e-14
// is about 45 steps and fails, and 11 steps above 1e300 fail. Near zero the sign does not matter,
// so ±1e-300 and ±0 compare equal, but ±1e300 do not.
TEST_F(FloatTest, NearEquality) {
  EXPECT_TRUE(float_::almost_equal(0.1 + 0.2, 0.3));
  EXPECT_TRUE(float_::almost_equal(1.0, 1.0 + 1e-15));
  EXPECT_TRUE(float_::almost_equal(0.0, -0.0));
  EXPECT_TRUE(float_::almost_equal(1e-300, -1e-300));
  EXPECT_TRUE(float_::almost_equal(1e300, std::nextafter(1e300, kInf)));
  EXPECT_FALSE(float_::almost_equal(1.0, 1.0 + 1e-14));
  // NaN is never near-equal, not even to itself.
  EXPECT_FALSE(float_::almost_equal(kNaN, kNaN));
  EXPECT_FALSE(float_::almost_equal(1e300, -1e300));
  double far = 1e300;
  for (int i = 0; i < 11; ++i) far = std::nextafter(far, kInf);
  EXPECT_FALSE(float_::almost_equal(1e300, far));
  // The 32-bit check counts steps of float: one step above 1.0f passes, and 1.001f is far beyond
  // that.
  EXPECT_TRUE(float_::almost_equal32(1.0f, std::nextafter(1.0f, 2.0f)));
  EXPECT_FALSE(float_::almost_equal32(1.0f, 1.001f));
  EXPECT_TRUE(float_::nan_q(kNaN));
  EXPECT_FALSE(float_::nan_q(kInf));
  EXPECT_TRUE(float_::special_q(-kInf));
}

TEST_F(FloatTest, CompareOperators) {
  // Each row gives float_::compare two cells and an op code and states the raw result. The NaN
  // rows show that NaN is handled apart from ordinary numbers. An integer is compared by value,
  // and none gets a result of its own.
  struct Case { Cell a, b; i32 op; i32 expected; } cases[] = {
      {flt(0.1 + 0.2), flt(0.3), 0, 0},
      {flt(0.1 + 0.2), flt(0.3), 2, 1},
      {flt(kNaN), flt(kNaN), 0, 1},
      {flt(kNaN), flt(1.0), 12, 0},
      {flt(kNaN), flt(kNaN), 2, 1},
      {flt(kNaN), flt(1.0), 3, 1},
      {flt(kNaN), flt(1.0), 4, 1},
      {flt(kNaN), flt(1.0), 5, -1},
      {flt(kNaN), flt(1.0), 6, -1},
      {flt(0.0), flt(-0.0), 9, 1},
      {flt(kNaN), flt(kNaN), 9, 0},
      {flt(1.0), integer(1), 0, 0},
      {flt(1.0), integer(1), 2, 1},
      {flt(0.5), pct(0.5), 12, 1},
      {flt(1.0), flt(2.0), 3, -1},
      {flt(1.0), none(), 0, -2}};
  for (Case& c : cases) {
    EXPECT_EQ(float_::compare(&c.a, &c.b, c.op), c.expected) << num(c.a) << " op " << c.op;
  }
  // Integer 1 equals float 1.0 under EQUAL but not under STRICT_EQUAL, which also looks at the
  // type.
  Cell one = integer(1);
  Cell one_f = flt(1.0);
  EXPECT_TRUE(actions::compare(&one, &one_f, actions::EQUAL));
  EXPECT_FALSE(actions::compare(&one, &one_f, actions::STRICT_EQUAL));
  EXPECT_TRUE(actions::compare(&one, &one_f, actions::LESSER_EQUAL));
}

TEST_F(FloatTest, CompareWithMoney) {
  // Each row compares a float against money 2 with the same op code. Only its raw result is
  // checked.
  Cell two = money::from_integer(2);
  struct Case { double value; i32 expected; } cases[] = {
      {2.0, 0}, {1.5, -1}, {2.00001, 1}, {-3.0, -1}, {1e17, 1}, {-1e17, 1}, {1e-6, -1}};
  for (const Case& c : cases) {
    Cell f = flt(c.value);
    EXPECT_EQ(float_::compare(&f, &two, 3), c.expected) << c.value;
  }
  // 1.0000001 compared with money 2 under op 0 raises bad_make_arg, where the other float values
  // do not.
  Cell fine = flt(1.0000001);
  EXPECT_TRUE(raises([&] { float_::compare(&fine, &two, 0); }, ErrorCategory::script,
                     script_error::bad_make_arg));
}

TEST_F(FloatTest, IntegerHandsOverToFloat) {
  // Rounding an integer to a float scale returns float!, and to a percent scale returns percent!.
  // Either way the value stays 7.
  const Cell half = flt(0.5);
  Cell r = round_by(integer(7), "", &half);
  EXPECT_EQ(type_of(&r), TYPE_FLOAT);
  EXPECT_EQ(num(r), 7.0);
  const Cell half_percent = pct(0.5);
  r = round_by(integer(7), "", &half_percent);
  EXPECT_EQ(type_of(&r), TYPE_PERCENT);
  EXPECT_EQ(num(r), 7.0);
  Cell one = integer(1);
  Cell small = pct(0.5);
  // Integer 1 against 50% compares as greater by value but is not SAME. Against a time of 1 it is
  // EQUAL.
  EXPECT_TRUE(actions::compare(&one, &small, actions::GREATER));
  EXPECT_FALSE(actions::compare(&one, &small, actions::SAME));
  Cell t = tim(1);
  EXPECT_TRUE(actions::compare(&one, &t, actions::EQUAL));
}

TEST_F(FloatTest, ArithmeticResultTypes) {
  // A percent with an integer or a percent stays percent!. A float or integer with a percent gives
  // float!. Any number with a time gives time! in seconds, e.g. 60 + 1.5 = 61.5. A char adds its
  // code, so 1.0 + 'A' = 66.
  struct Case { Entry entry; Cell left, right; u32 type; double value; } cases[] = {
      {actions::multiply_star, pct(0.5), integer(2), TYPE_PERCENT, 1.0},
      {actions::multiply_star, pct(0.5), pct(0.5), TYPE_PERCENT, 0.25},
      {actions::add_star, pct(0.5), integer(1), TYPE_PERCENT, 1.5},
      {actions::multiply_star, flt(2.0), pct(0.5), TYPE_FLOAT, 1.0},
      {actions::multiply_star, integer(10), pct(0.5), TYPE_FLOAT, 5.0},
      {actions::subtract_star, integer(1), pct(0.5), TYPE_FLOAT, 0.5},
      {actions::add_star, integer(1), flt(0.5), TYPE_FLOAT, 1.5},
      {actions::add_star, tim(60), flt(1.5), TYPE_TIME, 61.5},
      {actions::add_star, flt(1.5), tim(60), TYPE_TIME, 61.5},
      {actions::add_star, pct(0.5), tim(10), TYPE_TIME, 10.5},
      {actions::multiply_star, integer(2), tim(3600), TYPE_TIME, 7200},
      {actions::add_star, flt(1.0), character('A'), TYPE_FLOAT, 66},
      {actions::divide_star, flt(1.0), flt(0.0), TYPE_FLOAT, kInf},
      {actions::remainder_star, flt(5.0), flt(kInf), TYPE_FLOAT, 5.0},
      {actions::remainder_star, flt(-7.5), flt(2.0), TYPE_FLOAT, -1.5}};
  for (const Case& c : cases) {
    const Cell r = math(c.entry, c.left, c.right);
    EXPECT_EQ(type_of(&r), c.type) << c.value;
    EXPECT_EQ(num(r), c.value);
  }
  // A zero divisor, an infinite dividend or a NaN divisor each make remainder give NaN rather than
  // raise.
  EXPECT_TRUE(std::isnan(num(math(actions::remainder_star, flt(5.0), flt(0.0)))));
  EXPECT_TRUE(std::isnan(num(math(actions::remainder_star, flt(kInf), flt(2.0)))));
  EXPECT_TRUE(std::isnan(num(math(actions::remainder_star, flt(1.0), flt(kNaN)))));
}

TEST_F(FloatTest, ArithmeticErrors) {
  struct Case { Cell left, right; int id; } cases[] = {
      {pct(0.5), character('A'), script_error::invalid_type},
      {tim(1), character('A'), script_error::invalid_type},
      {flt(1.0), none(), script_error::invalid_type},
      {flt(1.0), Cell{TYPE_PAIR, 0, 1, 2}, script_error::not_related}};
  for (const Case& c : cases) {
    const Cell l = c.left, r = c.right;
    // The pair row uses subtract and all the others use add, so the entry is picked from the
    // expected error.
    const Entry entry = c.id == script_error::not_related ? actions::subtract_star
                                                          : actions::add_star;
    EXPECT_TRUE(raises([&] { math(entry, l, r); }, ErrorCategory::script, c.id));
  }
  // check_result with these arguments raises cannot_use.
  EXPECT_TRUE(raises([] { float_::check_result(1.0, 2.0, 5); }, ErrorCategory::script,
                     script_error::cannot_use));
}

TEST_F(FloatTest, RoundWithEveryFlag) {
  // With no flag a tie rounds away from zero: 2.5 gives 3 and -2.5 gives -3. "even" sends ties to
  // the even neighbour, "half-down" sends ties toward zero and "half-ceiling" sends them up, so
  // -2.5 gives -2. Non-ties such as -2.6 still go to the nearest value. "down" truncates.
  struct Case { double value; const char* flag; double expected; } cases[] = {
      {2.5, "", 3.0},           {-2.5, "", -3.0},         {2.5, "even", 2.0},
      {3.5, "even", 4.0},       {2.5, "half-down", 2.0},  {-2.5, "half-ceiling", -2.0},
      {2.5, "half-ceiling", 3.0}, {-2.7, "down", -2.0},   {-2.2, "floor", -3.0},
      {2.2, "ceiling", 3.0},    {2.4, "", 2.0},           {-2.6, "half-down", -3.0},
      {1e300, "", 1e300}};
  for (const Case& c : cases) {
    const Cell r = round_by(flt(c.value), c.flag);
    EXPECT_EQ(type_of(&r), TYPE_FLOAT);
    EXPECT_EQ(num(r), c.expected) << c.value << " " << c.flag;
  }
  // A percent rounds to a whole percent, so 12.5% becomes 13% (0.13) and 12.4% becomes 12%. The
  // results match the decimal literals exactly.
  EXPECT_EQ(num(round_by(pct(0.125), "")), 0.13);
  EXPECT_EQ(num(round_by(pct(0.124), "")), 0.12);
}

TEST_F(FloatTest, RoundToAScale) {
  const Cell hundredth = flt(0.01);
  const Cell one = integer(1);
  const Cell five_percent = pct(0.05);
  const Cell tiny = flt(5e-324);
  // The scale's type sets the result type: an integer scale returns integer!, so 3.7 gives 4 and
  // 12.345% gives 0.
  Cell r = round_by(flt(3.14159), "", &hundredth);
  EXPECT_EQ(type_of(&r), TYPE_FLOAT);
  EXPECT_EQ(num(r), 3.14);
  r = round_by(flt(3.7), "", &one);
  EXPECT_EQ(type_of(&r), TYPE_INTEGER);
  EXPECT_EQ(integer::get(&r), 4);
  r = round_by(pct(0.12345), "", &one);
  EXPECT_EQ(integer::get(&r), 0);
  r = round_by(pct(0.125), "", &five_percent);
  EXPECT_EQ(type_of(&r), TYPE_PERCENT);
  EXPECT_EQ(num(r), 0.125);
  // These rows show that a value already on the scale comes back exactly. 1e-323 on the smallest
  // subnormal scale stays 1e-323, and 7.25 on 0.01 stays 7.25 even though 7.25 / 0.01 is not exact
  // in binary.
  r = round_by(flt(1e-323), "", &tiny);
  EXPECT_EQ(num(r), 1e-323);
  r = round_by(flt(7.25), "", &hundredth);
  EXPECT_EQ(num(r), 7.25);
  // A money! scale is refused as not_related. A scale of the largest double applied to -1e308
  // raises overflow.
  const Cell money{TYPE_MONEY, 0, 0, 0};
  EXPECT_TRUE(raises([&] { round_by(flt(1.5), "", &money); }, ErrorCategory::script,
                     script_error::not_related));
  const Cell scale = flt(1.7976931348623157e308);
  EXPECT_TRUE(raises([&] { round_by(flt(-1e308), "", &scale); }, ErrorCategory::math,
                     math_error::overflow));
}

TEST_F(FloatTest, MakeAndTo) {
  Cell* spec = blk({flt(1.5), integer(2)});
  // make from a two-value block takes a value and a power of ten, so [1.5 2] gives 1.5 × 10² =
  // 150.
  EXPECT_EQ(num(convert(TYPE_FLOAT, *spec, true)), 150.0);
  // to percent! keeps the stored fraction, so 0.5 forms as 50% and turns back into 0.5. An integer
  // 5 becomes 500%.
  const Cell half = convert(TYPE_PERCENT, flt(0.5));
  EXPECT_EQ(type_of(&half), TYPE_PERCENT);
  EXPECT_EQ(form(half), "50%");
  const Cell back = convert(TYPE_FLOAT, pct(0.5));
  EXPECT_EQ(type_of(&back), TYPE_FLOAT);
  EXPECT_EQ(num(back), 0.5);
  EXPECT_EQ(form(convert(TYPE_PERCENT, integer(5))), "500%");
  EXPECT_EQ(num(convert(TYPE_FLOAT, tim(10))), 10.0);
  EXPECT_EQ(num(convert(TYPE_FLOAT, character('A'))), 65.0);
  // A block of three values, a block holding a word, and none are all refused with bad_to_arg.
  Cell* three = blk({integer(1), integer(2), integer(3)});
  EXPECT_TRUE(raises([&] { convert(TYPE_FLOAT, *three); }, ErrorCategory::script,
                     script_error::bad_to_arg));
  Cell* word_spec = blk({word("a"), integer(2)});
  EXPECT_TRUE(raises([&] { convert(TYPE_FLOAT, *word_spec); }, ErrorCategory::script,
                     script_error::bad_to_arg));
  EXPECT_TRUE(raises([] { convert(TYPE_FLOAT, none()); }, ErrorCategory::script,
                     script_error::bad_to_arg));
}

TEST_F(FloatTest, CheckedIntegerOfAFloat) {
  // The conversion truncates toward zero, so -2.9 gives -2 and 2147483647.9 gives the largest i32.
  // An integer cell passes through unchanged.
  const Cell ok[] = {flt(-2.9), flt(2147483647.9), integer(5)};
  const i32 expected[] = {-2, 2147483647, 5};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(float_::to_integer_checked(&ok[i]), expected[i]);
  // Anything that truncates outside the i32 range, and NaN, raises out_of_range.
  for (double bad : {2147483648.0, -2147483649.0, std::nan("")}) {
    const Cell c = flt(bad);
    EXPECT_TRUE(raises([&] { float_::to_integer_checked(&c); }, ErrorCategory::script,
                       script_error::out_of_range));
  }
}

TEST_F(FloatTest, StringsConvertThroughTheNumberText) {
  // A comma is read as the decimal mark and an apostrophe as a digit separator.
  struct Case { const char* text; double value; } cases[] = {
      {"1,5", 1.5}, {"1'000.25", 1000.25}, {"-2e3", -2000}, {"0.1", 0.1}};
  for (const Case& c : cases) {
    EXPECT_EQ(num(convert(TYPE_FLOAT, *str(c.text), true)), c.value) << c.text;
  }
  Cell tail = *str("x12.5");
  // data1 is the string's index, so conversion starts after the "x".
  tail.data1 = 1;  // from the string's position on
  EXPECT_EQ(num(convert(TYPE_FLOAT, tail)), 12.5);
  // An empty text, trailing letters, an exponent with no digits and plain letters are all refused.
  for (const char* bad : {"", "12a", "1e", "abc"}) {
    const Cell s = *str(bad);
    EXPECT_TRUE(raises([&] { convert(TYPE_FLOAT, s); }, ErrorCategory::script,
                       script_error::bad_to_arg))
        << bad;
  }
}

TEST_F(FloatTest, PercentFromLoadedText) {
  // The lexer is set up before converting text to percent.
  lexer::init();
  EXPECT_EQ(form(convert(TYPE_PERCENT, *str("50%"))), "50%");
  // A plain number text is taken as the fraction, so "0.5" gives the same 50% as "50%". A time
  // text such as "1:30" is refused.
  EXPECT_EQ(form(convert(TYPE_PERCENT, *str("0.5"))), "50%");
  for (const char* bad : {"", "abc", "1:30"}) {
    const Cell s = *str(bad);
    EXPECT_TRUE(raises([&] { convert(TYPE_PERCENT, s); }, ErrorCategory::script,
                       script_error::bad_to_arg))
        << bad;
  }
}

TEST_F(FloatTest, LexerLoadsFloatPercentAndTimeLiterals) {
  lexer::init();
  struct Case { const char* text; u32 type; double value; } cases[] = {
      {"1.5e3", TYPE_FLOAT, 1500}, {"1.#INF", TYPE_FLOAT, kInf}, {"50%", TYPE_PERCENT, 0.5},
      {"-1:30", TYPE_TIME, -5400}, {"0:00:01.25", TYPE_TIME, 1.25}};
  for (const Case& c : cases) {
    lexer::ScanOptions options;
    // With one set, scan loads a single value into result.
    options.one = true;
    Cell result{};
    const std::string text = c.text;
    lexer::scan(&result, reinterpret_cast<const u8*>(text.data()), static_cast<u32>(text.size()),
                options, nullptr);
    EXPECT_EQ(type_of(&result), c.type) << c.text;
    EXPECT_EQ(num(result), c.value) << c.text;
  }
}

TEST_F(FloatTest, UnaryActions) {
  for (double v : {0.0, -0.0}) {
    // Negating either zero gives an all-zero bit pattern, which is +0.0, so negate never yields
    // -0.0 here.
    const Cell r = call({flt(v)}, [] { actions::negate_star(); });
    EXPECT_EQ(float_::bits_of(num(r)), 0u);
  }
  // absolute of -0.0 also gives +0.0.
  EXPECT_EQ(float_::bits_of(num(call({flt(-0.0)}, [] { actions::absolute_star(); }))), 0u);
  // These rows agree with testing the value truncated toward zero: 3.9 → 3 is odd, 2.5 → 2 is
  // even, -3.5 → -3 is odd, and 150% → 1 is odd.
  struct Case { Cell value; bool even; } cases[] = {
      {flt(3.9), false}, {flt(2.5), true}, {flt(-3.5), false}, {flt(1e20), true},
      {pct(1.5), false}};
  for (const Case& c : cases) {
    const Cell r = call({c.value}, [] { actions::even_q_star(); });
    EXPECT_EQ(r.data1 != 0, c.even) << num(c.value);
  }
  EXPECT_EQ(num(math(actions::power_star, flt(2.0), flt(0.5))), std::sqrt(2.0));
  // Raising a percent to an integer power keeps percent!: 50% squared is 25%.
  const Cell p = math(actions::power_star, pct(0.5), integer(2));
  EXPECT_EQ(type_of(&p), TYPE_PERCENT);
  EXPECT_EQ(num(p), 0.25);
  EXPECT_TRUE(raises([] { math(actions::power_star, flt(2.0), none()); }, ErrorCategory::script,
                     script_error::expect_arg));
}

TEST_F(FloatTest, RandomStaysBelowTheLimitAndSeeds) {
  for (int i = 0; i < 50; ++i) {
    // With no refinement the draw stays within 0 and the limit 2.5.
    const double r = num(call({flt(2.5)}, [] { actions::random_star(-1, -1, -1); }));
    EXPECT_TRUE(r >= 0 && r <= 2.5) << r;
  }
  // Seeding returns unset. Seeding again with the same value, 1.5, makes the next draw repeat the
  // first one.
  const Cell seeded = call({flt(1.5)}, [] { actions::random_star(1, -1, -1); });
  EXPECT_EQ(type_of(&seeded), TYPE_UNSET);
  const double first = num(call({flt(1.0)}, [] { actions::random_star(-1, -1, -1); }));
  call({flt(1.5)}, [] { actions::random_star(1, -1, -1); });
  EXPECT_EQ(num(call({flt(1.0)}, [] { actions::random_star(-1, -1, -1); })), first);
}

}  // namespace
}  // namespace zel::test
