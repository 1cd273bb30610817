// The numeric natives: sign tests on -0.0 and NaN, max and min over composite scalars, shift,
// to-hex, trigonometry with its snapping and folding, logarithms.
#include "value_natives_fixture.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "datatypes/tuple.h"
#include "evaluator/number_args.h"

namespace zel::test {
namespace {

using Numbers = ValueNatives;

Cell flt(double v) {
  Cell c;
  natives::numbers::set_float(&c, v);
  return c;
}
Cell pair(i32 x, i32 y) { return Cell{TYPE_PAIR, 0, static_cast<u32>(x), static_cast<u32>(y)}; }
Cell tup(std::initializer_list<u8> bytes) {
  Cell c{TYPE_TUPLE | (static_cast<u32>(bytes.size()) << 19), 0, 0, 0};
  int k = 0;
  for (u8 b : bytes) tuple::set_byte(&c, k++, b);
  return c;
}
Cell pth(std::initializer_list<Cell> elements) { return *code(elements, TYPE_PATH); }
double value_of(const Cell& c) { return natives::numbers::float_of(&c); }
const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST_F(Numbers, SignTestsTreatMinusZeroAndNaNAsNeither) {
  struct Case {
    const char* fn;
    Cell value;
    const char* result;
  } cases[] = {
      {"negative?", flt(-0.0), "false"}, {"positive?", flt(-0.0), "false"},
      {"sign?", flt(-0.0), "0"},         {"zero?", flt(-0.0), "true"},
      {"sign?", flt(kNaN), "0"},         {"zero?", flt(kNaN), "false"},
      {"negative?", i(-3), "true"},      {"sign?", i(-3), "-1"},
      {"sign?", flt(2.5), "1"},          {"zero?", pair(0, 0), "true"},
      {"zero?", pair(0, 1), "false"},    {"zero?", tup({0, 0, 0}), "true"},
      {"zero?", Cell{TYPE_CHAR, 0, 0, 0}, "true"},
      {"zero?", *str(""), "false"},
      {"NaN?", flt(kNaN), "true"},       {"NaN?", flt(HUGE_VAL), "false"},
      {"NaN?", Cell{TYPE_INTEGER, 0xFFFFFFFF, 0, 0x7FF80000u}, "false"},
  };
  for (const Case& c : cases) EXPECT_EQ(run(code({w(c.fn), c.value})), c.result) << c.fn;
}

TEST_F(Numbers, MaxAndMinWorkCoordinateByCoordinate) {
  struct Case {
    const char* fn;
    Cell a, b;
    const char* result;
  } cases[] = {
      {"max", pair(1, 5), i(3), "3x5"},          {"min", pair(1, 5), i(3), "1x3"},
      {"max", i(3), pair(1, 5), "3x5"},          {"max", pair(1, 2), flt(2.5), "2x2"},
      {"max", pair(1, 7), pair(4, 2), "4x7"},    {"min", pair(1, 7), pair(4, 2), "1x2"},
      {"max", tup({1, 2, 3}), i(2), "2.2.3"},    {"min", tup({1, 2, 3}), i(300), "1.2.3"},
      {"max", tup({1, 9, 3}), tup({4, 5, 6}), "4.9.6"},
      {"max", tup({1, 2, 3}), tup({1, 2, 3, 4}), "1.2.3.4"},
      {"max", i(1), i(2), "2"},                  {"min", i(1), i(2), "1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(code({w(c.fn), c.a, c.b})), c.result) << c.fn << " " << c.result;
  }
  // a float beyond 32 bits turns the pair into a point of float32 coordinates
  const Cell p = eval(code({w("max"), pair(1, 2), flt(1e10)}));
  EXPECT_EQ(type_of(&p), TYPE_POINT2D);
  float x;
  std::memcpy(&x, &p.data1, sizeof x);
  EXPECT_EQ(x, 1e10f);
  // ties: max keeps value1, min takes value2
  const Cell one_char{TYPE_CHAR, 0, 1, 0};
  EXPECT_EQ(type_of(&(const Cell&)eval(code({w("max"), i(1), one_char}))), TYPE_INTEGER);
  EXPECT_EQ(type_of(&(const Cell&)eval(code({w("min"), i(1), one_char}))), TYPE_CHAR);
  EXPECT_EQ(run(code({w("max"), i(1), flt(1.0)})), "1");
  EXPECT_EQ(run(code({w("min"), i(1), flt(1.0)})), "1.0");
  // NaN wins in either order
  EXPECT_TRUE(std::isnan(value_of(eval(code({w("max"), flt(1.0), flt(kNaN)})))));
  EXPECT_TRUE(std::isnan(value_of(eval(code({w("min"), flt(kNaN), flt(1.0)})))));
  EXPECT_TRUE(raises([] { eval(code({w("max"), i(1), *str("a")})); }, ErrorCategory::script,
                     script_error::invalid_compare));
  EXPECT_TRUE(raises([] { eval(code({w("max"), tup({1, 2, 3}), flt(1e12)})); },
                     ErrorCategory::script, script_error::type_limit));
}

TEST_F(Numbers, ShiftAndToHex) {
  struct Case {
    Cell* code;
    const char* result;
  } cases[] = {
      {code({w("shift"), i(-8), i(1)}), "-4"},
      {code({pth({w("shift"), w("logical")}), i(-8), i(1)}), "2147483644"},
      {code({pth({w("shift"), w("left")}), i(1), i(31)}), "-2147483648"},
      {code({pth({w("shift"), w("left")}), i(1), i(32)}), "0"},
      {code({w("shift"), i(-1), i(40)}), "-1"},
      {code({w("shift"), i(5), i(-3)}), "5"},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.code), c.result);
  const Case hex[] = {
      {code({w("to-hex"), i(-1)}), "FFFFFFFF"},
      {code({w("to-hex"), i(255)}), "000000FF"},
      {code({pth({w("to-hex"), w("size")}), i(255), i(2)}), "FF"},
      {code({pth({w("to-hex"), w("size")}), i(255), i(10)}), "000000FF"},
  };
  for (const Case& c : hex) {
    const Cell issue = eval(c.code);
    EXPECT_EQ(type_of(&issue), TYPE_ISSUE);
    i32 length = 0;
    const char* name = symbol_table::name(static_cast<i32>(issue.data2), &length);
    EXPECT_EQ(std::string(name, static_cast<size_t>(length)), c.result);
  }
  EXPECT_TRUE(raises([] { eval(code({pth({w("to-hex"), w("size")}), i(1), i(0)})); },
                     ErrorCategory::script, script_error::invalid_arg));
}

TEST_F(Numbers, TrigonometryInDegreesSnapsAndFolds) {
  struct Case {
    Cell* code;
    double result;
  } cases[] = {
      {code({w("sine"), i(180)}), 0.0},
      {code({w("cosine"), i(90)}), 0.0},
      {code({w("sine"), i(30)}), 0.5},
      {code({w("tangent"), i(90)}), HUGE_VAL},
      {code({w("tangent"), i(270)}), -HUGE_VAL},
      {code({w("arctangent2"), i(1), i(0)}), 90.0},
      {code({w("log-2"), i(8)}), 3.0},
      {code({w("log-e"), i(0)}), -HUGE_VAL},
      {code({w("log-10"), i(1000)}), 3.0},
      {code({w("exp"), i(0)}), 1.0},
      {code({pth({w("sine"), w("radians")}), flt(0.0)}), 0.0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(value_of(eval(c.code)), c.result);
  EXPECT_NEAR(value_of(eval(code({w("tangent"), i(135)}))), -1.0, 1e-12);
  EXPECT_NEAR(value_of(eval(code({w("arcsine"), flt(0.5)}))), 30.0, 1e-12);
  EXPECT_TRUE(std::isnan(value_of(eval(code({w("arcsine"), i(2)})))));
  EXPECT_TRUE(std::isnan(value_of(eval(code({w("square-root"), i(-1)})))));
  Cell half = flt(0.5);
  half.header = TYPE_PERCENT;
  EXPECT_DOUBLE_EQ(value_of(eval(code({w("square-root"), half}))), std::sqrt(0.5));
}

}  // namespace
}  // namespace zel::test

namespace zel::test {
namespace {

using FileSize = ValueNatives;

Cell file_of(const std::string& path) {
  Cell* s = str(path);
  s->header = TYPE_FILE;
  return *s;
}

TEST_F(FileSize, SizeOfAFileOrNoneForDirectoriesAndMissingFiles) {
  const std::string path = ::testing::TempDir() + "size_native_test.bin";
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("12345", f);
  std::fclose(f);
  EXPECT_EQ(run(code({w("size?"), file_of(path)})), "5");
  std::remove(path.c_str());
  EXPECT_EQ(run(code({w("size?"), file_of(path)})), "none");
  EXPECT_EQ(run(code({w("size?"), file_of(::testing::TempDir())})), "none");
}

}  // namespace
}  // namespace zel::test
