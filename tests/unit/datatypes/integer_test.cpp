// integer!: arithmetic with overflow to float!, division, errors, rounding, conversion, texts.
#include "datatypes/float.h"
#include "datatypes/integer.h"
#include "value_fixture.h"

namespace zel::test {
namespace {

using IntegerTest = Values;

using Entry = Cell* (*)();

// Pushes both operands as arguments and runs the action entry on them, answering the cell the
// action leaves.
Cell binary(Entry entry, Cell left, Cell right) {
  return call({left, right}, [entry] { entry(); });
}

double float_of(const Cell& c) { return float_::get(&c); }

TEST_F(IntegerTest, ArithmeticStaysIntegerOrWidensToFloat) {
  // Integer results that leave 32-bit range widen, for example 2147483647 + 1 gives 2147483648.0.
  // A division that is not exact widens as well: 7 / 2 gives 3.5. The remainder takes the sign of
  // the dividend, so -7 rem 2 is -1. For 12 and 10 the bitwise results are 8, 14 and 6.
  struct Case { Entry entry; i32 left, right; bool widens; double expected; } cases[] = {
      {actions::add_star, 1, 2, false, 3},
      {actions::add_star, 2147483647, 1, true, 2147483648.0},
      {actions::subtract_star, INT32_MIN, 1, true, -2147483649.0},
      {actions::multiply_star, 65536, 65536, true, 4294967296.0},
      {actions::divide_star, 6, 3, false, 2},
      {actions::divide_star, 7, 2, true, 3.5},
      {actions::remainder_star, -7, 2, false, -1},
      {actions::and_tilde_star, 12, 10, false, 8},
      {actions::or_tilde_star, 12, 10, false, 14},
      {actions::xor_tilde_star, 12, 10, false, 6}};
  for (const Case& c : cases) {
    const Cell r = binary(c.entry, integer(c.left), integer(c.right));
    if (c.widens) {
      // Widened results are checked by type code and read with float_of.
      EXPECT_EQ(type_of(&r), 12u) << c.left << " " << c.right;
      EXPECT_EQ(float_of(r), c.expected);
    } else {
      EXPECT_EQ(type_of(&r), TYPE_INTEGER);
      EXPECT_EQ(integer::get(&r), static_cast<i32>(c.expected));
    }
  }
}

TEST_F(IntegerTest, ArithmeticErrors) {
  // Unlike addition, INT32_MIN divided by -1 does not widen to float. Its quotient 2147483648 does
  // not fit, so divide and remainder both raise overflow.
  struct Case { Entry entry; i32 left, right; ErrorCategory category; int id; } cases[] = {
      {actions::divide_star, 7, 0, ErrorCategory::math, math_error::zero_divide},
      {actions::remainder_star, 7, 0, ErrorCategory::math, math_error::zero_divide},
      {actions::divide_star, INT32_MIN, -1, ErrorCategory::math, math_error::overflow},
      {actions::remainder_star, INT32_MIN, -1, ErrorCategory::math, math_error::overflow}};
  for (const Case& c : cases) {
    EXPECT_TRUE(raises([&] { binary(c.entry, integer(c.left), integer(c.right)); }, c.category,
                       c.id));
  }
  // A none operand to add raises invalid_type.
  EXPECT_TRUE(raises([] { binary(actions::add_star, integer(1), none()); }, ErrorCategory::script,
                     script_error::invalid_type));
  // Negating INT32_MIN or taking its absolute value also raises overflow rather than widening.
  EXPECT_TRUE(raises([] { call({integer(INT32_MIN)}, [] { actions::negate_star(); }); },
                     ErrorCategory::math, math_error::overflow));
  EXPECT_TRUE(raises([] { call({integer(INT32_MIN)}, [] { actions::absolute_star(); }); },
                     ErrorCategory::math, math_error::overflow));
}

TEST_F(IntegerTest, Power) {
  EXPECT_EQ(
      integer::get(&static_cast<const Cell&>(binary(actions::power_star, integer(2), integer(10)))),
      1024);
  // 2 to the 31st is 2147483648, one past INT32_MAX, so the power widens; a negative exponent
  // gives a fraction such as 0.5.
  const Cell big = binary(actions::power_star, integer(2), integer(31));
  EXPECT_EQ(type_of(&big), 12u);
  EXPECT_EQ(float_of(big), 2147483648.0);
  EXPECT_EQ(float_of(binary(actions::power_star, integer(2), integer(-1))), 0.5);
  // A none exponent raises expect_arg, not add's invalid_type.
  EXPECT_TRUE(raises([] { binary(actions::power_star, integer(2), none()); },
                     ErrorCategory::script, script_error::expect_arg));
}

TEST_F(IntegerTest, Round) {
  // Without a mode, halves round away from zero: -15 to 10 gives -20. even sends 25 to 20 and 35
  // to 40. The last case would leave 32-bit range when rounded to a multiple of 10, and it expects
  // INT32_MIN back.
  struct Case { i32 value, scale; const char* flag; i32 expected;
  } cases[] = {{17, 5, "", 15},
               {18, 5, "", 20},
               {-15, 10, "", -20},
               {25, 10, "even", 20},
               {35, 10, "even", 40},
               {-11, 5, "floor", -15},
               {11, 5, "ceiling", 15},
               {-11, 5, "ceiling", -10},
               {19, 5, "down", 15},
               {15, 10, "half-down", 10},
               {-15, 10, "half-ceiling", -10},
               {INT32_MIN, 10, "", INT32_MIN}};
  for (const Case& c : cases) {
    const std::string f = c.flag;
    const Cell r = call({integer(c.value), integer(c.scale)}, [&] {
      // The first argument is 1 in every case. Each later argument is 0 for the one mode named by
      // flag and -1 for every other mode.
      actions::round_star(1, f == "even" ? 0 : -1, f == "down" ? 0 : -1, f == "half-down" ? 0 : -1,
                          f == "floor" ? 0 : -1, f == "ceiling" ? 0 : -1,
                          f == "half-ceiling" ? 0 : -1);
    });
    EXPECT_EQ(integer::get(&r), c.expected) << c.value << " " << c.scale << " " << c.flag;
  }
}

TEST_F(IntegerTest, TextsAndComparison) {
  EXPECT_EQ(form(integer(INT32_MIN)), "-2147483648");
  EXPECT_EQ(form(integer(0)), "0");
  EXPECT_EQ(mold(integer(-42)), "-42");
  Cell one = integer(1);
  Cell a = character(1);
  // Integer 1 and the character with code 1 are equal, but not strictly equal.
  EXPECT_TRUE(actions::compare(&one, &a, actions::EQUAL));
  EXPECT_FALSE(actions::compare(&one, &a, actions::STRICT_EQUAL));
  Cell s = *str("1");
  EXPECT_FALSE(actions::compare(&one, &s, actions::EQUAL));
  // An integer and a string are simply unequal, but ordering them raises invalid_compare.
  EXPECT_TRUE(raises([&] { actions::compare(&one, &s, actions::LESSER); }, ErrorCategory::script,
                     script_error::invalid_compare));
}

TEST_F(IntegerTest, Conversions) {
  const Cell proto = type_value(TYPE_INTEGER);
  Cell f399 = *float_::make_at(stack::alloc_slot(), 3.99);
  Cell fm399 = *float_::make_at(stack::alloc_slot(), -3.99);
  Cell big = *float_::make_at(stack::alloc_slot(), 2147483648.0);
  // Conversion from float truncates toward zero: 3.99 gives 3 and -3.99 gives -3.
  EXPECT_EQ(call({proto, f399}, [] { actions::to_star(); }).data2, 3u);
  EXPECT_EQ(static_cast<i32>(call({proto, fm399}, [] { actions::to_star(); }).data2), -3);
  EXPECT_EQ(call({proto, character('A')}, [] { actions::to_star(); }).data2, 65u);
  EXPECT_EQ(call({proto, logic(true)}, [] { actions::make_star(); }).data2, 1u);
  // 2147483648.0 is one past INT32_MAX, so it raises type_limit; none raises bad_to_arg instead.
  EXPECT_TRUE(raises([&] { call({proto, big}, [] { actions::to_star(); }); },
                     ErrorCategory::script, script_error::type_limit));
  EXPECT_TRUE(raises([&] { call({proto, none()}, [] { actions::to_star(); }); },
                     ErrorCategory::script, script_error::bad_to_arg));
}

}  // namespace
}  // namespace zel::test

namespace zel::test {
namespace {

TEST_F(IntegerTest, HexIssuesAcceptOnlyHexDigits) {
  const Cell proto = type_value(TYPE_INTEGER);
  // Eight hex digits fill 32 bits, so ffffffff reads as -1.
  struct Case { const char* name; i32 value; } good[] = {{"FF", 255}, {"ffffffff", -1}, {"0a", 10}};
  for (const Case& c : good) {
    const Cell issue = word(c.name, TYPE_ISSUE);
    EXPECT_EQ(static_cast<i32>(call({proto, issue}, [] { actions::to_star(); }).data2), c.value);
  }
  // Non-hex letters, nine digits, non-ASCII bytes and a space each raise invalid_data.
  for (const char* bad : {"G1", "123456789", "\xC3\xA9", "1 2"}) {
    const Cell issue = word(bad, TYPE_ISSUE);
    EXPECT_TRUE(raises([&] { call({proto, issue}, [] { actions::to_star(); }); },
                       ErrorCategory::script, script_error::invalid_data)) << bad;
  }
  const Cell empty = none();
  // Zero-length text raises invalid_data as well.
  EXPECT_TRUE(raises([&] { integer::from_hex_text(nullptr, 0, &empty); }, ErrorCategory::script,
                     script_error::invalid_data));
}

TEST_F(IntegerTest, RandomDrawsWithinRangeAndSeeds) {
  // With the first flag 0 the call seeds and answers unset instead of a number.
  const Cell seeded = call({integer(5)}, [] { actions::random_star(1, -1, -1); });
  EXPECT_EQ(type_of(&seeded), TYPE_UNSET);
  for (i32 n : {6, -6}) {
    for (int i = 0; i < 50; ++i) {
      const i32 r = integer::get(&static_cast<const Cell&>(
          call({integer(n)}, [] { actions::random_star(-1, -1, -1); })));
      // A positive n draws from 1 to n, and a negative n draws from n to -1.
      EXPECT_TRUE(n > 0 ? (r >= 1 && r <= n) : (r <= -1 && r >= n)) << r;
    }
  }
  // A range of 0 always answers 0.
  EXPECT_EQ(call({integer(0)}, [] { actions::random_star(-1, -1, -1); }).data2, 0u);
  call({integer(77)}, [] { actions::random_star(1, -1, -1); });
  const u32 first = call({integer(1000)}, [] { actions::random_star(-1, -1, -1); }).data2;
  // Seeding again with 77 repeats the same draw of 1000.
  call({integer(77)}, [] { actions::random_star(1, -1, -1); });
  EXPECT_EQ(call({integer(1000)}, [] { actions::random_star(-1, -1, -1); }).data2, first);
}

}  // namespace
}  // namespace zel::test
