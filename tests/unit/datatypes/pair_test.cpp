// pair!: integer arithmetic and its promotion to point2D!, number operands on either side,
// comparison, construction, rounding, access and texts.
#include "datatypes/float.h"
#include "datatypes/pair.h"

#include <cmath>

#include "datatypes/integer.h"
#include "datatypes/pair_swapped.h"
#include "datatypes/point.h"
#include "datatypes/point_cells.h"
#include "value_fixture.h"

namespace zel::test {
namespace {

using PairTest = Values;
using Entry = Cell* (*)();

// Coordinates go into data2 and data3 as raw bits, so negative values keep their two's-complement
// form.
Cell pair_of(i32 x, i32 y) { return Cell{TYPE_PAIR, 0, static_cast<u32>(x), static_cast<u32>(y)}; }

Cell point2D_of(float x, float y) {
  Cell c{TYPE_POINT2D, 0, 0, 0};
  return *point2D::make_at(&c, x, y);
}

Cell float_of(double x) {
  Cell c{};
  return *float_::make_at(&c, x);
}

// Pushes both operands as a call frame, runs the action on them and returns its result.
Cell binary(Entry entry, Cell left, Cell right) {
  return call({left, right}, [entry] { entry(); });
}

TEST_F(PairTest, ArithmeticStaysPairOrPromotes) {
  // Results that fit stay pair!, and others become point2D!: 3x4 times 0.5 gives (1.5, 2), and 3x5
  // divided by 2 gives (1.5, 2.5), while adding 0.9 leaves 3x4. Integer overflow also promotes, so
  // 2147483647 plus 1 and 65536 times 65536 come out as floats. Division by a float zero yields
  // infinities. Remainders keep the sign of the left side (-7 by 2 gives -1), and bitwise
  // operators work per coordinate (12 and 10 gives 8).
  struct Case { Entry entry; Cell left, right; const char* expected; } cases[] = {
      {actions::add_star, pair_of(3, 4), pair_of(1, 1), "4x5"},
      {actions::add_star, pair_of(3, 4), integer(1), "4x5"},
      {actions::multiply_star, pair_of(3, 4), integer(2), "6x8"},
      {actions::multiply_star, pair_of(3, 4), float_of(0.5), "(1.5, 2)"},
      {actions::add_star, pair_of(3, 4), float_of(0.9), "3x4"},
      {actions::divide_star, pair_of(4, 6), integer(2), "2x3"},
      {actions::divide_star, pair_of(3, 5), integer(2), "(1.5, 2.5)"},
      {actions::divide_star, pair_of(1, 2), float_of(INFINITY), "(0, 0)"},
      {actions::divide_star, pair_of(1, -2), float_of(0), "(1.#INF, -1.#INF)"},
      {actions::add_star, pair_of(2147483647, 0), pair_of(1, 0), "(2.147484e9, 0)"},
      {actions::multiply_star, pair_of(2, 65536), integer(65536), "(131072, 4.294967e9)"},
      {actions::remainder_star, pair_of(7, 9), integer(2), "1x1"},
      {actions::remainder_star, pair_of(-7, 9), integer(2), "-1x1"},
      {actions::add_star, pair_of(1, 2), point2D_of(0.5f, 0.5f), "(1.5, 2.5)"},
      {actions::and_tilde_star, pair_of(12, 10), integer(10), "8x10"},
      {actions::or_tilde_star, pair_of(12, 1), pair_of(3, 2), "15x3"},
      {actions::xor_tilde_star, pair_of(12, 10), integer(6), "10x12"},
      {actions::subtract_star, pair_of(INT32_MIN, 0), integer(1), "(-2.147484e9, -1)"}};
  // Each result is compared by its molded text.
  for (const Case& c : cases) EXPECT_EQ(mold(binary(c.entry, c.left, c.right)), c.expected);
}

TEST_F(PairTest, ArithmeticErrors) {
  // Dividing by integer 0, or taking a remainder by a pair with a zero coordinate, raises
  // zero_divide. INT32_MIN divided by -1 raises overflow instead of promoting. An infinite or NaN
  // float operand raises invalid_arg, although dividing by INFINITY in the previous test is
  // allowed.
  struct Case { Entry entry; Cell left, right; ErrorCategory category; int id; } cases[] = {
      {actions::divide_star, pair_of(1, 2), integer(0), ErrorCategory::math,
       math_error::zero_divide},
      {actions::remainder_star, pair_of(1, 2), pair_of(1, 0), ErrorCategory::math,
       math_error::zero_divide},
      {actions::divide_star, pair_of(INT32_MIN, 2), integer(-1), ErrorCategory::math,
       math_error::overflow},
      {actions::multiply_star, pair_of(1, 2), float_of(INFINITY), ErrorCategory::script,
       script_error::invalid_arg},
      {actions::divide_star, pair_of(1, 2), float_of(NAN), ErrorCategory::script,
       script_error::invalid_arg},
      {actions::add_star, pair_of(1, 2), float_of(NAN), ErrorCategory::script,
       script_error::invalid_arg},
      {actions::add_star, pair_of(1, 2), none(), ErrorCategory::script,
       script_error::invalid_type},
      {actions::and_tilde_star, pair_of(1, 2), point2D_of(1, 1), ErrorCategory::script,
       script_error::cannot_use},
      {actions::divide_star, integer(1), pair_of(1, 2), ErrorCategory::script,
       script_error::not_related}};
  for (const Case& c : cases) {
    EXPECT_TRUE(raises([&] { binary(c.entry, c.left, c.right); }, c.category, c.id));
  }
}

TEST_F(PairTest, NumberLeftOperands) {
  // An integer on the left is applied to each coordinate: 2 + 3x4 gives 5x6, and 10 - 3x4 gives
  // 7x6.
  EXPECT_EQ(mold(binary(actions::add_star, integer(2), pair_of(3, 4))), "5x6");
  EXPECT_EQ(mold(binary(actions::subtract_star, integer(10), pair_of(3, 4))), "7x6");
  EXPECT_EQ(mold(binary(actions::multiply_star, integer(3), pair_of(3, 4))), "9x12");
  // The integer divided by each coordinate.
  EXPECT_EQ(mold(binary(actions::remainder_star, integer(7), pair_of(2, 4))), "1x3");
  // The sign follows the integer: -7 by 2 gives -1, and -7 by -4 gives -3.
  EXPECT_EQ(mold(binary(actions::remainder_star, integer(-7), pair_of(2, -4))), "-1x-3");
  EXPECT_TRUE(raises([] { binary(actions::remainder_star, integer(7), pair_of(2, 0)); },
                     ErrorCategory::math, math_error::zero_divide));
  // float! arithmetic hands pairs over with the operands swapped.
  const auto float_left = [](Cell f, Cell p, int op) {
    return call({f, p}, [op] { swapped::float_left(op); });
  };
  EXPECT_EQ(mold(float_left(float_of(0.5), pair_of(3, 4), integer::MULTIPLY)), "(1.5, 2)");
  EXPECT_EQ(mold(float_left(float_of(1.5), pair_of(3, 4), integer::ADD)), "4x5");
  EXPECT_TRUE(raises([&] { float_left(float_of(1), pair_of(3, 4), integer::SUBTRACT); },
                     ErrorCategory::script, script_error::not_related));
}

// Takes the operands by value, so the caller's cells stay as they were.
bool compare(Cell a, Cell b, i32 op) { return actions::compare(&a, &b, op); }

TEST_F(PairTest, Comparison) {
  EXPECT_TRUE(compare(pair_of(1, 2), pair_of(1, 2), actions::EQUAL));
  // x decides first and y breaks ties: 1x2 is less than 2x0 even though its y is larger, and 1x3
  // is greater than 1x2.
  EXPECT_TRUE(compare(pair_of(1, 2), pair_of(2, 0), actions::LESSER));
  EXPECT_TRUE(compare(pair_of(1, 3), pair_of(1, 2), actions::GREATER));
  EXPECT_FALSE(compare(pair_of(1, 2), integer(1), actions::EQUAL));
  // A pair and a point2D! with equal coordinates compare equal.
  EXPECT_TRUE(compare(pair_of(1, 2), point2D_of(1, 2), actions::EQUAL));
  Cell p = pair_of(1, 2);
  Cell q = point2D_of(1, 2);
  actions::compare(&p, &q, actions::EQUAL);
  // Comparing with a point2D! leaves the left operand a pair!.
  EXPECT_EQ(type_of(&p), TYPE_PAIR);
  // A pair and an integer are simply unequal, but ordering them raises invalid_compare.
  EXPECT_TRUE(raises([] { compare(pair_of(1, 2), integer(1), actions::LESSER); },
                     ErrorCategory::script, script_error::invalid_compare));
}

Cell make(Cell spec) {
  // Runs make pair! with the given spec as an action frame.
  return call({type_value(TYPE_PAIR), spec}, [] { actions::make_star(); });
}

TEST_F(PairTest, MakeAndForm) {
  // A block gives its first two integers and the third is ignored. Floats drop their fraction
  // toward zero (2.7 to 2, -2.7 to -2), and a single number fills both coordinates.
  EXPECT_EQ(mold(make(*blk({integer(1), integer(2), integer(3)}))), "1x2");
  EXPECT_EQ(mold(make(float_of(2.7))), "2x2");
  EXPECT_EQ(mold(make(float_of(-2.7))), "-2x-2");
  EXPECT_EQ(mold(make(integer(5))), "5x5");
  EXPECT_EQ(mold(make(point2D_of(1.9f, -1.9f))), "1x-1");
  EXPECT_EQ(form(pair_of(-1, -2)), "-1x-2");
  EXPECT_EQ(mold(pair_of(INT32_MIN, INT32_MAX)), "-2147483648x2147483647");
  // A block needs two integers, so one integer alone, or a string in second place, is a malformed
  // construction.
  EXPECT_TRUE(raises([] { make(*blk({integer(1)})); }, ErrorCategory::syntax,
                     syntax_error::malconstruct));
  EXPECT_TRUE(raises([] { make(*blk({integer(1), *str("2")})); }, ErrorCategory::syntax,
                     syntax_error::malconstruct));
  EXPECT_TRUE(raises([] { make(point2D_of(NAN, 1)); }, ErrorCategory::script,
                     script_error::invalid_arg));
  EXPECT_TRUE(raises([] { make(none()); }, ErrorCategory::script, script_error::bad_to_arg));
}

TEST_F(PairTest, SignActionsRoundAndReverse) {
  // The absolute value of INT32_MIN has no pair! value and raises overflow, while negate leaves
  // INT32_MIN as it is and turns 3 into -3.
  EXPECT_TRUE(raises([] { call({pair_of(INT32_MIN, 0)}, [] { actions::absolute_star(); }); },
                     ErrorCategory::math, math_error::overflow));
  EXPECT_EQ(mold(call({pair_of(INT32_MIN, 3)}, [] { actions::negate_star(); })),
            "-2147483648x-3");
  EXPECT_EQ(mold(call({pair_of(-4, 3)}, [] { actions::absolute_star(); })), "4x3");
  const auto round_to = [](Cell p, Cell scale) {
    return call({p, scale}, [] { actions::round_star(1, -1, -1, -1, -1, -1, -1); });
  };
  // Each coordinate goes to the nearest multiple of the scale. With 5, 17 goes to 15 and 18 to 20.
  // With 10x4, 17 goes to 20, and 18, midway between 16 and 20, also goes to 20.
  EXPECT_EQ(mold(round_to(pair_of(17, 18), integer(5))), "15x20");
  EXPECT_EQ(mold(round_to(pair_of(17, 18), pair_of(10, 4))), "20x20");
  // With the fifth argument, the floor slot, set instead of -1, both coordinates round down: -17
  // to -20 and 18 to 15.
  EXPECT_EQ(mold(call({pair_of(-17, 18), integer(5)},
                      [] { actions::round_star(1, -1, -1, -1, 2, -1, -1); })),
            "-20x15");
  EXPECT_TRUE(raises([&] { round_to(pair_of(1, 2), Cell{TYPE_MONEY, 0, 0, 0}); },
                     ErrorCategory::script, script_error::not_related));
  // With both refinements off, reverse swaps the coordinates.
  EXPECT_EQ(mold(call({pair_of(1, 2), none(), none()}, [] { actions::reverse_star(-1, -1); })),
            "2x1");
}

TEST_F(PairTest, CoordinateAccess) {
  // pick with the word y gives the second coordinate, 4.
  EXPECT_EQ(integer::get(&static_cast<const Cell&>(
                call({pair_of(3, 4), word("y")}, [] { actions::pick_star(); }))),
            4);
  // A path index of 1 gives the first coordinate, 3.
  EXPECT_EQ(integer::get(&static_cast<const Cell&>(
                call({pair_of(3, 4), integer(1)}, [] { actions::eval_path_star(0); }))),
            3);
  // Index 3 is past the two coordinates. The word z is refused as well: by pick as cannot_use, and
  // in a path as invalid_path.
  EXPECT_TRUE(raises([] { call({pair_of(3, 4), integer(3)}, [] { actions::pick_star(); }); },
                     ErrorCategory::script, script_error::out_of_range));
  EXPECT_TRUE(raises([] { call({pair_of(3, 4), word("z")}, [] { actions::pick_star(); }); },
                     ErrorCategory::script, script_error::cannot_use));
  EXPECT_TRUE(raises([] { call({pair_of(3, 4), word("z")}, [] { actions::eval_path_star(0); }); },
                     ErrorCategory::script, script_error::invalid_path));
  Cell* p = stack::push(&static_cast<const Cell&>(pair_of(3, 4)));
  Cell element = word("X");
  Cell value = integer(9);
  // Setting through a path writes the stack cell in place, and the word X matches x without regard
  // to case.
  actions::eval_path(p, &element, &value, EvalPathArgs{});
  EXPECT_EQ(pair::x_of(p), 9);
  Cell fraction = float_of(1.5);
  // A fractional value cannot be stored in an integer coordinate.
  EXPECT_TRUE(raises([&] { actions::eval_path(p, &element, &fraction, EvalPathArgs{}); },
                     ErrorCategory::script, script_error::invalid_type));
}

TEST_F(PairTest, RandomKeepsZeroAndSign) {
  // Across a hundred draws, a 0 coordinate stays 0 and -5 yields values from -5 to -1, keeping its
  // sign.
  for (int i = 0; i < 100; ++i) {
    const Cell r = call({pair_of(0, -5)}, [] { actions::random_star(-1, -1, -1); });
    EXPECT_EQ(pair::x_of(&r), 0);
    EXPECT_LE(pair::y_of(&r), -1);
    EXPECT_GE(pair::y_of(&r), -5);
  }
}

}  // namespace
}  // namespace zel::test
