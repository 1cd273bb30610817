// date!: block specs (checked by make, rolled over by to), epoch seconds, the text with zones
// and the seconds carry, field get and set (zones, clock fields, weeks), arithmetic across
// zones and month ends, comparison by instant, pick and path errors.
#include <cmath>

#include "datatypes/date.h"
#include "datatypes/integer.h"
#include "datatypes/time.h"
#include "number_values.h"

namespace zel::test {
namespace {

using DateTest = Numbers;
using date::Date;

// Pushes the value so the path has a stack cell to evaluate on. The .get flag asks eval_path for
// the selected field, which is copied out.
Cell path_get(Cell value, Cell element) {
  Cell* v = stack::push(&value);
  return *actions::eval_path(v, &element, nullptr, EvalPathArgs{.get = true});
}

// Without .get, eval_path writes `to` into the selected field of the pushed cell. That changed
// cell is returned.
Cell path_set(Cell value, Cell element, Cell to) {
  Cell* v = stack::push(&value);
  actions::eval_path(v, &element, &to, EvalPathArgs{});
  return *v;
}

i32 int_of(const Cell& c) { return integer::get(&c); }

// The make flag picks the conversion. True means make, which rejects out-of-range fields; false
// means to, which rolls them over. The result is molded to text.
std::string made(std::initializer_list<Cell> values, bool make = true) {
  return mold(convert(TYPE_DATE, *blk(values), make));
}

TEST_F(DateTest, BlockSpecs) {
  // A large leading number is taken as the year, so 2021-1-15 matches 15-1-2021. Under to, 31 Feb
  // 2021 rolls 3 days past the 28th, giving 3 Mar. The eight-integer form is day, month, year,
  // hour, minute, second, zone hours, zone minutes. tim(37800) is 10:30 and tim(-18000) is -5:00.
  // Hour 24 rolls to the next day, and 75 seconds rolls to 10:31:15. Year 99 stays 99 and is
  // printed as 0099.
  struct Case { std::initializer_list<Cell> values; bool make; const char* text; } cases[] = {
      {{integer(15), integer(1), integer(2021)}, true, "15-Jan-2021"},
      {{integer(2021), integer(1), integer(15)}, true, "15-Jan-2021"},
      {{integer(31), integer(2), integer(2021)}, false, "3-Mar-2021"},
      {{integer(1), integer(1), integer(2000), integer(10), integer(30), flt(15.5), integer(2),
        integer(0)}, true, "1-Jan-2000/10:30:15.5+02:00"},
      {{integer(1), integer(1), integer(2000), tim(37800), tim(-18000)}, true,
       "1-Jan-2000/10:30:00-05:00"},
      {{integer(1), integer(1), integer(2000), tim(37800), tim(-1800)}, true,
       "1-Jan-2000/10:30:00-00:30"},
      {{integer(1), integer(1), integer(2000), integer(24), integer(0)}, false,
       "2-Jan-2000/0:00:00"},
      {{integer(1), integer(1), integer(2000), integer(10)}, true, "1-Jan-2000/10:00:00"},
      {{integer(1), integer(1), integer(2000), integer(10), integer(30), integer(75)}, false,
       "1-Jan-2000/10:31:15"},
      {{integer(5), integer(1), integer(99)}, true, "5-Jan-0099"}};
  for (const Case& c : cases) EXPECT_EQ(made(c.values, c.make), c.text);
  // Make refuses every one of these specs. They include 31 Feb and hour 24, which to accepts
  // above.
  const std::initializer_list<Cell> refused[] = {
      {integer(1), integer(13), integer(2021)},
      {integer(31), integer(2), integer(2021)},
      {integer(1), integer(1), integer(2000), integer(24), integer(0)},
      {integer(1), integer(1), integer(2000), integer(1), integer(-60)},
      {integer(1), integer(1), integer(2000), integer(10), integer(60)},
      {integer(1), integer(1), integer(2000), tim(36000), integer(16), integer(0)},
      {integer(1), integer(1), integer(2000), tim(36000), integer(1), integer(60)},
      {integer(1), integer(1)},
      {integer(1), flt(1.0), integer(2000)},
      {integer(1), integer(1), integer(2000), tim(36000), tim(3600), integer(1)}};
  for (const auto& values : refused) {
    Cell* spec = blk(values);
    // The spec cell is copied before the call so it can still be molded into the failure message.
    const Cell s = *spec;
    EXPECT_TRUE(raises([&] { convert(TYPE_DATE, s, true); }, ErrorCategory::script,
                       script_error::bad_to_arg))
        << mold(s);
  }
  EXPECT_TRUE(raises([] { convert(TYPE_DATE, flt(1.0)); }, ErrorCategory::script,
                     script_error::bad_to_arg));
}

// The packed word from date::read, together with the source's data3 and data2, rebuilds the same
// date inside a block. date::push rebuilds it from the packed word and time alone.
TEST_F(DateTest, CellsFromThePackedWord) {
  Cell* block = blk({});
  const Cell source = dat(2021, 1, 15, 37800, 1, 0);
  const Date d = date::read(source);
  EXPECT_EQ(mold(*date::make_in(block, d.packed, source.data3, source.data2)),
            "15-Jan-2021/10:30:00+01:00");
  EXPECT_EQ(mold(*date::push(d.packed, d.time)), "15-Jan-2021/10:30:00+01:00");
}

TEST_F(DateTest, EpochSeconds) {
  // Integers are epoch seconds: 0 is 1-Jan-1970 and -1 is one second earlier. INT32_MIN =
  // -2147483648 lands on 13-Dec-1901/20:45:52.
  EXPECT_EQ(mold(convert(TYPE_DATE, integer(0))), "1-Jan-1970/0:00:00");
  EXPECT_EQ(mold(convert(TYPE_DATE, integer(-1))), "31-Dec-1969/23:59:59");
  EXPECT_EQ(mold(convert(TYPE_DATE, integer(INT32_MIN))), "13-Dec-1901/20:45:52");
  EXPECT_EQ(int_of(convert(TYPE_INTEGER, dat(2000, 1, 1))), 946684800);
  // Going back to an integer counts the instant, not the wall clock. 1:00 at +5:30 is 3600 - 19800
  // = -16200 seconds from midnight UTC.
  EXPECT_EQ(int_of(convert(TYPE_INTEGER, dat(2000, 1, 1, 3600, 5, 30))), 946684800 - 16200);
  // Year 3000 is more seconds after 1970 than an i32 can hold.
  EXPECT_TRUE(raises([] { convert(TYPE_INTEGER, dat(3000, 1, 1)); }, ErrorCategory::script,
                     script_error::type_limit));
}

TEST_F(DateTest, Texts) {
  // Mold and form agree for dates. A time of 86399.9999999 rounds up to midnight and carries into
  // the next day, or the next year, and the zone is kept. The trailing true of dat gives a
  // negative zone. A negative year switches to the slash form and is padded to four digits.
  struct Case { Cell date; const char* text; } cases[] = {
      {dat(2021, 1, 15), "15-Jan-2021"},
      {dat(2021, 1, 15, 37800), "15-Jan-2021/10:30:00"},
      {dat(2021, 1, 15, 37800, 5, 30), "15-Jan-2021/10:30:00+05:30"},
      {dat(2000, 1, 1, 0, 8, 0, true), "1-Jan-2000/0:00:00-08:00"},
      {dat(2000, 1, 1, 86399.9999999), "2-Jan-2000/0:00:00"},
      {dat(2000, 12, 31, 86399.9999999, 1, 0), "1-Jan-2001/0:00:00+01:00"},
      {dat(-44, 3, 15), "15/Mar/-0044"}};
  for (const Case& c : cases) {
    EXPECT_EQ(mold(c.date), c.text);
    EXPECT_EQ(form(c.date), c.text);
  }
}

TEST_F(DateTest, FieldGetters) {
  // 37815.5 seconds is 10:30:15.5. Weekday counts Monday as 1, so Friday is 5 and Saturday
  // 1-Jan-2000 is 6.
  const Cell d = dat(2021, 1, 1, 37815.5, 5, 30);  // a Friday, in ISO week 53 of 2020
  struct Case { const char* field; i32 value; } cases[] = {
      {"year", 2021}, {"month", 1}, {"day", 1}, {"hour", 10}, {"minute", 30},
      {"weekday", 5}, {"yearday", 1}, {"julian", 1}, {"week", 1}, {"isoweek", 53}};
  for (const Case& c : cases) EXPECT_EQ(int_of(path_get(d, word(c.field))), c.value) << c.field;
  EXPECT_EQ(num(path_get(d, word("second"))), 15.5);
  EXPECT_EQ(mold(path_get(d, word("zone"))), "5:30:00");
  EXPECT_EQ(mold(path_get(d, word("time"))), "10:30:15.5");
  EXPECT_EQ(mold(path_get(d, word("date"))), "1-Jan-2021");
  // An integer path picks a field by position; position 2 is the year.
  EXPECT_EQ(int_of(path_get(d, integer(2))), 2021);
  // A date with no zone reads its zone as none.
  EXPECT_EQ(type_of(&static_cast<const Cell&>(path_get(dat(2021, 1, 1), word("zone")))),
            TYPE_NONE);
  // 31-Dec-2024 falls in ISO week 1 of the following year.
  EXPECT_EQ(int_of(path_get(dat(2024, 12, 31), word("isoweek"))), 1);
  EXPECT_EQ(int_of(path_get(dat(2000, 1, 1), word("weekday"))), 6);
  EXPECT_EQ(int_of(path_get(dat(2023, 1, 8), word("week"))), 2);  // the first Sunday after 1-Jan
}

TEST_F(DateTest, FieldSetters) {
  const Cell jan31 = dat(2021, 1, 31);
  const Cell noon2 = dat(2000, 1, 1, 43200, 2, 0);
  const Cell noon530 = dat(2000, 1, 1, 43200, 5, 30);
  struct Case { Cell date; const char* field; Cell value; const char* text; } cases[] = {
      {jan31, "month", integer(2), "3-Mar-2021"},
      {jan31, "month", integer(13), "31-Jan-2022"},
      {jan31, "month", integer(0), "31-Dec-2020"},
      {jan31, "day", integer(0), "31-Dec-2020"},
      {jan31, "day", integer(32), "1-Feb-2021"},
      {dat(2020, 2, 29), "year", integer(2021), "1-Mar-2021"},
      {noon2, "zone", integer(5), "1-Jan-2000/12:00:00+05:00"},
      {noon2, "timezone", integer(5), "1-Jan-2000/15:00:00+05:00"},
      {noon2, "zone", tim(-1800), "1-Jan-2000/12:00:00-00:30"},
      {noon2, "timezone", integer(-18), "1-Jan-2000/8:00:00-02:00"},
      {noon530, "hour", integer(15), "1-Jan-2000/15:00:00+05:30"},
      {noon530, "minute", integer(15), "1-Jan-2000/12:15:00+05:30"},
      {noon530, "second", flt(1.5), "1-Jan-2000/12:00:01.5+05:30"},
      {noon2, "time", none(), "1-Jan-2000"},
      {noon2, "time", tim(90000), "2-Jan-2000/1:00:00+02:00"},
      {noon2, "hour", integer(25), "2-Jan-2000/1:00:00+02:00"},
      {jan31, "hour", integer(1), "31-Jan-2021/1:00:00"},
      {jan31, "weekday", integer(1), "25-Jan-2021"},
      {jan31, "yearday", integer(60), "1-Mar-2021"},
      {jan31, "week", integer(2), "3-Jan-2021"},
      {jan31, "week", integer(0), "1-Jan-2021"},
      {jan31, "isoweek", integer(1), "4-Jan-2021"},
      {noon2, "date", dat(1999, 5, 6), "6-May-1999"},
      {noon2, "date", dat(1999, 5, 6, 0), "6-May-1999/12:00:00+02:00"}};
  for (const Case& c : cases) {
    EXPECT_EQ(mold(path_set(c.date, word(c.field), c.value)), c.text)
        << mold(c.date) << " " << c.field;
  }
  // Writing back each field's read value must leave the date unchanged.
  for (const char* field : {"hour", "minute", "second", "zone", "timezone", "day", "week"}) {
    const Cell read = path_get(noon530, word(field));
    EXPECT_EQ(mold(path_set(noon530, word(field), read)), mold(noon530)) << field;
  }
  EXPECT_TRUE(raises([&] { path_set(jan31, word("month"), flt(2.0)); }, ErrorCategory::script,
                     script_error::invalid_arg));
  EXPECT_TRUE(raises([&] { path_set(jan31, word("zone"), none()); }, ErrorCategory::script,
                     script_error::invalid_arg));
  EXPECT_TRUE(raises([&] { path_set(jan31, word("year"), integer(20000)); },
                     ErrorCategory::script, script_error::type_limit));
  EXPECT_TRUE(raises([&] { path_get(jan31, word("foo")); }, ErrorCategory::script,
                     script_error::invalid_path));
}

// Pick index 4 is the day. An unknown word gives cannot_use here, where a path gives invalid_path.
TEST_F(DateTest, Pick) {
  const Cell d = dat(2021, 1, 15);
  EXPECT_EQ(int_of(call({d, integer(4)}, [] { actions::pick_star(); })), 15);
  EXPECT_EQ(int_of(call({d, word("year")}, [] { actions::pick_star(); })), 2021);
  EXPECT_TRUE(raises([&] { call({d, integer(15)}, [] { actions::pick_star(); }); },
                     ErrorCategory::script, script_error::out_of_range));
  EXPECT_TRUE(raises([&] { call({d, word("foo")}, [] { actions::pick_star(); }); },
                     ErrorCategory::script, script_error::cannot_use));
}

TEST_F(DateTest, Arithmetic) {
  // Integers count days, and 1 Mar 2000 minus 1 lands on the leap day.
  EXPECT_EQ(mold(math(actions::add_star, dat(2000, 1, 1), integer(31))), "1-Feb-2000");
  EXPECT_EQ(mold(math(actions::subtract_star, dat(2000, 3, 1), integer(1))), "29-Feb-2000");
  // 23:00 plus two hours crosses into 2 Jan. Adding a time to a date-only value gives it a time
  // but no zone.
  EXPECT_EQ(mold(math(actions::add_star, dat(2000, 1, 1, 82800), tim(7200))),
            "2-Jan-2000/1:00:00");
  EXPECT_EQ(mold(math(actions::add_star, dat(2000, 1, 1), tim(3600))), "1-Jan-2000/1:00:00");
  EXPECT_EQ(mold(math(actions::subtract_star, dat(2000, 1, 1, 1800, 2, 0), tim(3600))),
            "31-Dec-1999/23:30:00+02:00");
  EXPECT_EQ(mold(math(actions::add_star, integer(5), dat(2000, 1, 1))), "6-Jan-2000");
  Cell r = math(actions::subtract_star, dat(2000, 1, 2), dat(2000, 1, 1));
  EXPECT_EQ(type_of(&r), TYPE_INTEGER);
  EXPECT_EQ(int_of(r), 1);
  // Date minus date counts whole days. 0:00 on 2 Jan minus 1:00 on 1 Jan is 23 hours, so 0 days.
  r = math(actions::subtract_star, dat(2000, 1, 2, 0), dat(2000, 1, 1, 3600));
  EXPECT_EQ(int_of(r), 0);
  Cell later = dat(2000, 1, 2, 3600, 2, 0);
  const Cell earlier = dat(2000, 1, 1, 0);
  // 1:00+02:00 on 2 Jan is 23:00 UTC on 1 Jan, which is 23 hours after the earlier midnight.
  EXPECT_EQ(mold(*date::difference(&later, &earlier)), "23:00:00");
  EXPECT_TRUE(raises([] { math(actions::add_star, dat(2000, 1, 1), dat(2000, 1, 1)); },
                     ErrorCategory::script, script_error::not_related));
  EXPECT_TRUE(raises([] { math(actions::add_star, dat(2000, 1, 1), flt(1.0)); },
                     ErrorCategory::script, script_error::invalid_type));
  EXPECT_TRUE(raises([] { math(actions::subtract_star, integer(1), dat(2000, 1, 1)); },
                     ErrorCategory::script, script_error::not_related));
  // Stepping past 31-Dec-16383 exceeds the largest year.
  EXPECT_TRUE(raises([] { math(actions::add_star, dat(16383, 12, 31), integer(1)); },
                     ErrorCategory::script, script_error::type_limit));
}

TEST_F(DateTest, CompareByInstant) {
  // Compare by instant. 10:00+02:00 and 9:00+01:00 are both 8:00 UTC, so EQUAL and SAME hold.
  // 0:30+02:00 on 2 Jan is 22:30 UTC on 1 Jan, which is earlier than 23:00 with no zone.
  struct Case { Cell a, b; i32 op; bool expected; } cases[] = {
      {dat(2000, 1, 1, 36000, 2, 0), dat(2000, 1, 1, 32400, 1, 0), actions::EQUAL, true},
      {dat(2000, 1, 2, 1800, 2, 0), dat(2000, 1, 1, 82800), actions::LESSER, true},
      {dat(2000, 1, 2, 1800, 2, 0), dat(2000, 1, 1, 82800), actions::EQUAL, false},
      {dat(2000, 1, 1), dat(2000, 1, 2), actions::LESSER, true},
      {dat(2000, 1, 1, 36000, 2, 0), dat(2000, 1, 1, 32400, 1, 0), actions::SAME, true},
      {dat(2000, 1, 1, 36000, 2, 0), dat(2000, 1, 1, 36000, 1, 0), actions::GREATER, false},
      {dat(2000, 1, 1, 36000, 2, 0), dat(2000, 1, 1, 36000, 1, 0), actions::SAME, false},
      {dat(2000, 1, 1), integer(1), actions::EQUAL, false}};
  for (Case& c : cases) {
    EXPECT_EQ(actions::compare(&c.a, &c.b, c.op), c.expected) << mold(c.a) << " " << c.op;
  }
  // Equality with an integer is simply false, but ordering a date against an integer raises.
  Cell d = dat(2000, 1, 1);
  Cell n = integer(1);
  EXPECT_TRUE(raises([&] { actions::compare(&d, &n, actions::LESSER); }, ErrorCategory::script,
                     script_error::invalid_compare));
}

TEST_F(DateTest, MonthNamesComeFromTheLocaleBlock) {
  // Static, so the captureless lambda given to months_source can return its address.
  static Cell months;
  months = *blk({*str("Januar"), *str("Februar"), *str("M\xC3\xA4rz")});
  date::months_source = [] { return static_cast<const Cell*>(&months); };
  // A block name is shortened to its first three codepoints, not bytes. February is still printed
  // as Feb.
  EXPECT_EQ(mold(dat(2021, 3, 5)), "5-M\xC3\xA4r-2021");
  EXPECT_EQ(mold(dat(2021, 2, 5)), "5-Feb-2021");
  // The block has no entry for April, and a non-string entry is refused too.
  EXPECT_TRUE(raises([] { mold(dat(2021, 4, 5)); }, ErrorCategory::script,
                     script_error::invalid_months));
  months = *blk({integer(1)});
  EXPECT_TRUE(raises([] { mold(dat(2021, 1, 5)); }, ErrorCategory::script,
                     script_error::invalid_months));
  // The hook is cleared so later tests do not mold months from this block.
  date::months_source = nullptr;
}

TEST_F(DateTest, RandomAndNow) {
  for (int i = 0; i < 30; ++i) {
    // Random over a date with a time and zone yields a date strictly before midnight of
    // 1-Jan-2000.
    const Cell r = call({dat(2000, 1, 1, 3600, 1, 0)}, [] { actions::random_star(-1, -1, -1); });
    const Cell start = dat(2000, 1, 1);
    Cell a = r;
    Cell b = start;
    EXPECT_TRUE(actions::compare(&a, &b, actions::LESSER)) << mold(r);
    EXPECT_EQ(std::fmod(std::fabs(date::read(r).time - date::zone_seconds(date::zone_of(
                                                          date::read(r).packed))), 24.0),
              0.0) << mold(r);
  }
  Cell now{};
  // The current date's clock time, shifted to its zone, must fall within one day's seconds.
  date::make_now(now, false, true);
  const date::Date d = date::read(now);
  const double local = date::to_local_time(d.time, date::zone_of(d.packed));
  EXPECT_TRUE(local >= 0 && local < 86400) << mold(now);
  EXPECT_GE(date::year_of(date::read(now).packed), 2024);
}

}  // namespace
}  // namespace zel::test
