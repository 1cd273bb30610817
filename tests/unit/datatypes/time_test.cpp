// time!: the h:mm:ss text with its seconds carry, make and to, arithmetic hand-offs and their
// refusals, fields through paths and pick (negative times included), rounding, even? and odd?.
#include <cmath>

#include "datatypes/integer.h"
#include "datatypes/time.h"
#include "number_values.h"
#include "services/lexer.h"

namespace zel::test {
namespace {

using TimeTest = Numbers;

// The value is pushed so the path is evaluated on a stack cell; get is true and no new value is
// passed.
Cell path_get(Cell value, Cell element) {
  Cell* v = stack::push(&value);
  return *actions::eval_path(v, &element, nullptr, EvalPathArgs{.get = true});
}

// Sets the field on the pushed copy and answers that copy, leaving the argument untouched.
Cell path_set(Cell value, Cell element, Cell to) {
  Cell* v = stack::push(&value);
  actions::eval_path(v, &element, &to, EvalPathArgs{});
  return *v;
}

Cell pick(Cell value, Cell index) {
  return call({value, index}, [] { actions::pick_star(); });
}

// Seconds keep at most four decimals, so 12.3456789 becomes 12.3457, and a fraction too small to
// show disappears. Rounding that reaches 60 seconds carries: 59.9999999 shows as 0:01:00 and
// 3599.9999999 as 1:00:00. A negative time gets one minus sign in front, hours have no upper
// bound, and form and mold agree in each case.
TEST_F(TimeTest, Texts) {
  struct Case { double seconds; const char* text; } cases[] = {
      {5400, "1:30:00"},          {0.5, "0:00:00.5"},       {-90, "-0:01:30"},
      {360000, "100:00:00"},      {45296.789, "12:34:56.789"}, {12.3456789, "0:00:12.3457"},
      {1e-7, "0:00:00"},          {59.9999999, "0:01:00"},  {3599.9999999, "1:00:00"},
      {-5415.5, "-1:30:15.5"},    {5.5, "0:00:05.5"},       {1e18, "277777777777777:46:40"},
      {std::nan(""), "1.#NaN"}};
  for (const Case& c : cases) {
    EXPECT_EQ(form(tim(c.seconds)), c.text) << c.seconds;
    EXPECT_EQ(mold(tim(c.seconds)), c.text) << c.seconds;
  }
}

TEST_F(TimeTest, MakeAndTo) {
  // A block of hour, minute and second adds up: 1 * 3600 + 2 * 60 + 3.5 = 3723.5.
  EXPECT_EQ(num(convert(TYPE_TIME, *blk({integer(1), integer(2), flt(3.5)}), true)), 3723.5);
  // A negative hour carries its sign to the minutes: -(3600 + 30 * 60) = -5400.
  EXPECT_EQ(num(convert(TYPE_TIME, *blk({integer(-1), integer(30)}), true)), -5400);
  EXPECT_EQ(num(convert(TYPE_TIME, *blk({}), true)), 0);
  // An integer! counts as seconds.
  EXPECT_EQ(num(convert(TYPE_TIME, integer(90), true)), 90);
  EXPECT_EQ(num(convert(TYPE_TIME, pct(0.5))), 0.5);
  // Refused specs: a negative minute, more than three fields, and a float! in the hour place.
  for (Cell* bad : {blk({integer(1), integer(-2)}),
                    blk({integer(1), integer(2), integer(3), integer(4)}),
                    blk({flt(1.5)})}) {
    const Cell spec = *bad;
    EXPECT_TRUE(raises([&] { convert(TYPE_TIME, spec, true); }, ErrorCategory::script,
                       script_error::bad_to_arg));
  }
  EXPECT_TRUE(raises([] { convert(TYPE_TIME, none()); }, ErrorCategory::script,
                     script_error::bad_to_arg));
}

TEST_F(TimeTest, FromLoadedText) {
  // The lexer must be set up before text can be converted to a time.
  lexer::init();
  EXPECT_EQ(mold(convert(TYPE_TIME, *str("1:30"))), "1:30:00");
  // A leading space is skipped before the time, unlike text after it.
  EXPECT_EQ(mold(convert(TYPE_TIME, *str(" -0:00:01.5"))), "-0:00:01.5");
  // The text must hold the time alone.
  for (const char* bad : {"", "1.5", "word", " -0:00:01.5 rest"}) {
    const Cell s = *str(bad);
    EXPECT_TRUE(raises([&] { convert(TYPE_TIME, s); }, ErrorCategory::script,
                       script_error::bad_to_arg))
        << bad;
  }
}

TEST_F(TimeTest, Arithmetic) {
  // Multiplying or dividing a time by a number keeps time!, while dividing two times answers a
  // float! ratio.
  Cell r = math(actions::multiply_star, tim(3600), integer(2));
  EXPECT_EQ(type_of(&r), TYPE_TIME);
  EXPECT_EQ(num(r), 7200);
  r = math(actions::divide_star, tim(3600), tim(1800));
  EXPECT_EQ(type_of(&r), TYPE_FLOAT);
  EXPECT_EQ(num(r), 2.0);
  r = math(actions::divide_star, tim(3600), integer(2));
  EXPECT_EQ(type_of(&r), TYPE_TIME);
  // A time added to a date gives that date with a time of day: 36000 seconds show as 10:00:00.
  r = math(actions::add_star, tim(36000), dat(2000, 1, 1));
  EXPECT_EQ(mold(r), "1-Jan-2000/10:00:00");
  r = math(actions::remainder_star, tim(3700), tim(3600));
  EXPECT_EQ(num(r), 100);
  // Multiplying two times, or subtracting a date from a time, raises not_related.
  EXPECT_TRUE(raises([] { math(actions::multiply_star, tim(60), tim(60)); },
                     ErrorCategory::script, script_error::not_related));
  EXPECT_TRUE(raises([] { math(actions::subtract_star, tim(60), dat(2000, 1, 1)); },
                     ErrorCategory::script, script_error::not_related));
  // Dividing by integer zero answers infinity instead of raising.
  EXPECT_TRUE(std::isinf(num(math(actions::divide_star, tim(60), integer(0)))));
}

TEST_F(TimeTest, FieldsGetAndSet) {
  const Cell t = tim(-5415.5);  // -1:30:15.5
  // The sign sits on the hour and on the seconds, -1 and -15.5, while the minute reads 30. The
  // static_cast binds the temporary to a reference so its address can be taken; it lives to the
  // end of the full expression.
  EXPECT_EQ(integer::get(&static_cast<const Cell&>(path_get(t, word("hour")))), -1);
  EXPECT_EQ(integer::get(&static_cast<const Cell&>(path_get(t, word("MINUTE")))), 30);
  EXPECT_EQ(num(path_get(t, integer(3))), -15.5);
  // Writing back the fields a time already has gives the same seconds, so setting keeps the sign
  // of the whole time.
  EXPECT_EQ(num(path_set(t, word("hour"), integer(-1))), -5415.5);
  EXPECT_EQ(num(path_set(t, word("minute"), integer(30))), -5415.5);
  EXPECT_EQ(num(path_set(t, word("second"), flt(-15.5))), -5415.5);
  // Changing the minute of a negative time keeps it negative: -(3600 + 5 * 60 + 15.5) molds as
  // -1:05:15.5.
  EXPECT_EQ(mold(path_set(t, word("minute"), integer(5))), "-1:05:15.5");
  EXPECT_EQ(mold(path_set(t, word("hour"), integer(-3))), "-3:30:15.5");
  EXPECT_EQ(mold(path_set(tim(5400), word("minute"), integer(5))), "1:05:00");
  EXPECT_EQ(mold(path_set(tim(5400), word("second"), flt(1.5))), "1:30:01.5");
  // Index 1 selects the hour.
  EXPECT_EQ(mold(path_set(tim(5400), integer(1), integer(10))), "10:30:00");
  // An hour must be whole: a float! raises invalid_arg.
  EXPECT_TRUE(raises([&] { path_set(t, word("hour"), flt(1.5)); }, ErrorCategory::script,
                     script_error::invalid_arg));
  EXPECT_TRUE(raises([&] { path_get(t, word("day")); }, ErrorCategory::script,
                     script_error::invalid_path));
  // Only three fields exist, so index 4 raises invalid_path.
  EXPECT_TRUE(raises([&] { path_get(t, integer(4)); }, ErrorCategory::script,
                     script_error::invalid_path));
}

TEST_F(TimeTest, Pick) {
  EXPECT_EQ(integer::get(&static_cast<const Cell&>(pick(tim(5400), integer(2)))), 30);
  EXPECT_EQ(integer::get(&static_cast<const Cell&>(pick(tim(5400), word("hour")))), 1);
  // pick refuses an out-of-range index with out_of_range and an unknown word with cannot_use,
  // where the path raises invalid_path.
  EXPECT_TRUE(raises([] { pick(tim(5400), integer(4)); }, ErrorCategory::script,
                     script_error::out_of_range));
  EXPECT_TRUE(raises([] { pick(tim(5400), word("day")); }, ErrorCategory::script,
                     script_error::cannot_use));
}

TEST_F(TimeTest, RoundEvenAndOdd) {
  const Cell one = integer(1);
  const Cell ten = tim(10);
  // The third argument is the scale: to 1 second, 5445.6 becomes 5446, shown as 1:30:46; to 10
  // seconds it becomes 5450, shown as 1:30:50.
  Cell r = round_by(tim(5445.6), "", &one);
  EXPECT_EQ(type_of(&r), TYPE_TIME);
  EXPECT_EQ(mold(r), "1:30:46");
  r = round_by(tim(5445.6), "", &ten);
  EXPECT_EQ(mold(r), "1:30:50");
  // Rounding stays exact for a time of 5e9 seconds.
  r = round_by(tim(5e9 + 0.6), "", &one);
  EXPECT_EQ(num(r), 5e9 + 1);
  // With no scale, half a second rounds up to one.
  EXPECT_EQ(mold(round_by(tim(0.5), "")), "0:00:01");
  // Parity is checked on negative times and on fractions, where 3603.5 counts as odd but 1.9999999
  // counts as even.
  struct Case { double seconds; bool even; } cases[] = {
      {4, true}, {3603.5, false}, {-2, true}, {-3, false}, {1.9999999, true}};
  for (const Case& c : cases) {
    // The logic! answer is true when data1 is nonzero.
    EXPECT_EQ(call({tim(c.seconds)}, [] { actions::even_q_star(); }).data1 != 0, c.even)
        << c.seconds;
    EXPECT_EQ(call({tim(c.seconds)}, [] { actions::odd_q_star(); }).data1 != 0, !c.even);
  }
}

TEST_F(TimeTest, IntegerConversionRoundsHalfAwayFromZero) {
  // Half seconds round away from zero, 1.5 to 2 and -1.5 to -2, and values just inside each end of
  // the i32 range round back into it.
  struct Case { double seconds; i32 expected; } cases[] = {
      {1.5, 2}, {-1.5, -2}, {-1.4, -1}, {2147483647.4, 2147483647}, {-2147483648.4, INT32_MIN}};
  for (const Case& c : cases) {
    EXPECT_EQ(integer::get(&static_cast<const Cell&>(convert(TYPE_INTEGER, tim(c.seconds)))),
              c.expected);
  }
  // 2147483647.5 rounds to 2147483648, one past INT32_MAX, so the conversion raises type_limit.
  EXPECT_TRUE(raises([] { convert(TYPE_INTEGER, tim(2147483647.5)); }, ErrorCategory::script,
                     script_error::type_limit));
}

}  // namespace
}  // namespace zel::test
