// Calendar engine: every day of 1900-2100 against Python's datetime (a per-year hash of day
// numbers, fields, weekdays, ordinal days and weeks), the round trip of every packable day, and
// the corners of zones, normalisation, arithmetic, epoch seconds and the clock carry.
#include "datatypes/calendar.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace zel::date {
namespace {

// Packs a date with zone 0 and the time flag off.
u32 ymd(i32 year, i32 month, i32 day) { return pack(year, month, day, 0, false); }

// Folds each byte of text into the hash by xor followed by a wrapping 32-bit multiply. The order
// of bytes matters, so the lines must match the reference format exactly.
u32 fnv1a(u32 hash, const char* text) {
  for (; *text; ++text) hash = (hash ^ static_cast<u8>(*text)) * 0x01000193u;
  return hash;
}

// Gives the ISO week-numbering year. A week of 52 or 53 in January belongs to the previous year
// and week 1 in December to the next, so 2021-01-01 in week 53 gives 2020.
i32 iso_year(u32 packed, i32 week) {
  if (week >= 52 && month_of(packed) == 1) return year_of(packed) - 1;
  if (week == 1 && month_of(packed) == 12) return year_of(packed) + 1;
  return year_of(packed);
}

// For each day number, checks that it round-trips through a packed date, writes one line of nine
// fields and hashes it. The year's digest can then be compared with the reference, and any change
// in the fields or their order changes the digest.
u32 hash_year(i32 first_day, i32 length) {
  u32 hash = 0x811C9DC5u;
  for (i32 n = first_day; n < first_day + length; ++n) {
    const u32 packed = days_to_date(n, 0, false);
    EXPECT_EQ(date_to_days(packed), n);
    const i32 week = get_isoweek(packed);
    // Nine 32-bit integers with separators fit within the 96 bytes.
    char line[96];
    std::snprintf(line, sizeof line, "%d %d %d %d %d %d %d %d %d\n", n, year_of(packed),
                  month_of(packed), day_of(packed), get_weekday(n), get_yearday(packed),
                  iso_year(packed, week), week, get_week(packed));
    hash = fnv1a(hash, line);
  }
  return hash;
}

// Each reference line holds a year, the day number of its first of January, that day's weekday,
// the year length and the hex digest; blank lines and lines starting with # are skipped. The years
// 1900 to 2100 inclusive make 201 lines.
TEST(Calendar, EveryDayOf1900To2100MatchesPythonDatetime) {
  std::ifstream in(ZEL_SOURCE_DIR "/tests/data/calendar_reference.txt");
  ASSERT_TRUE(in) << "missing tests/data/calendar_reference.txt";
  std::string line;
  int years = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    i32 year = 0, first = 0, weekday = 0, length = 0;
    std::string digest;
    fields >> year >> first >> weekday >> length >> digest;
    EXPECT_EQ(date_to_days(ymd(year, 1, 1)), first) << year;
    EXPECT_EQ(get_weekday(first), weekday) << year;
    EXPECT_EQ(length, leap_year_q(year) ? 366 : 365) << year;
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08x", hash_year(first, length));
    EXPECT_EQ(hex, digest) << "day records of " << year;
    ++years;
  }
  EXPECT_EQ(years, 201);
}

// Walks every day number in the packable range. Each packed date must be the next day of the same
// month or the first of the next month, possibly in the next year, so no date is skipped or
// repeated. The days just outside the range must not fit.
TEST(Calendar, EveryPackableDayRoundTripsInOrder) {
  const i64 first = days_from_fields(kMinYear, 1, 1);
  const i64 last = days_from_fields(kMaxYear, 12, 31);
  u32 previous = days_to_date(first, 0, false);
  ASSERT_EQ(previous, ymd(kMinYear, 1, 1));
  for (i64 n = first + 1; n <= last; ++n) {
    const u32 packed = days_to_date(n, 0, false);
    ASSERT_EQ(date_to_days(packed), n);
    const bool next_day = day_of(packed) == day_of(previous) + 1 &&
                          month_of(packed) == month_of(previous) &&
                          year_of(packed) == year_of(previous);
    const bool next_month = day_of(packed) == 1 && (month_of(packed) == month_of(previous) + 1 ||
                                                    (month_of(packed) == 1 &&
                                                     year_of(packed) == year_of(previous) + 1));
    ASSERT_TRUE(next_day || next_month) << n;
    previous = packed;
  }
  EXPECT_EQ(previous, ymd(kMaxYear, 12, 31));
  EXPECT_FALSE(days_fit_q(first - 1));
  EXPECT_FALSE(days_fit_q(last + 1));
}

// Day 0 is 0000-03-01, so the first negative days fall in January and February of year 0. Day -366
// is a year back, because February 29 of year 0 makes that span 366 days long.
TEST(Calendar, DayNumbersOfKnownDates) {
  EXPECT_EQ(date_to_days(ymd(1970, 1, 1)), 719468);
  EXPECT_EQ(date_to_days(ymd(0, 3, 1)), 0);
  EXPECT_EQ(date_to_days(ymd(2000, 1, 1)), 730425);
  EXPECT_EQ(get_weekday(730425), 6);
  EXPECT_EQ(get_weekday(0), 3);
  EXPECT_EQ(get_weekday(-1), 2);
  EXPECT_EQ(days_to_date(-1, 0, false), ymd(0, 2, 29));  // year 0 is a leap year
  EXPECT_EQ(days_to_date(-366, 0, false), ymd(-1, 3, 1));
}

// days_from_fields accepts months and days outside their ranges and rolls them over. February 31
// of leap 2020 is 29 + 2 days, giving March 2. Month 0 is December of the year before, and day 0
// is the last day of the month before.
TEST(Calendar, FieldsOutOfRangeRollOver) {
  struct Case {
    i32 year, month, day;
    u32 expected;
  };
  const Case cases[] = {
      {2020, 2, 31, ymd(2020, 3, 2)}, {2021, 2, 29, ymd(2021, 3, 1)},
      {2020, 13, 1, ymd(2021, 1, 1)}, {2020, 0, 1, ymd(2019, 12, 1)},
      {2021, 3, 0, ymd(2021, 2, 28)}, {2020, -1, 15, ymd(2019, 11, 15)},
      {2021, 1, 32, ymd(2021, 2, 1)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(days_to_date(days_from_fields(c.year, c.month, c.day), 0, false), c.expected)
        << c.year << "-" << c.month << "-" << c.day;
  }
}

TEST(Calendar, Weeks) {
  EXPECT_EQ(get_isoweek(ymd(2021, 1, 1)), 53);  // a Friday: last week of 2020
  EXPECT_EQ(get_isoweek(ymd(2021, 1, 4)), 1);
  EXPECT_EQ(get_isoweek(ymd(2024, 12, 31)), 1);  // first week of 2025
  EXPECT_EQ(get_isoweek(ymd(2022, 1, 1)), 52);  // a Saturday after a common year
  EXPECT_EQ(get_isoweek(ymd(2005, 1, 1)), 53);  // a Saturday after a leap year
  // The last packable year repeats the calendar of 1983 (400-year cycle): its last week is 52.
  EXPECT_EQ(get_isoweek(ymd(kMaxYear, 12, 31)), 52);
  EXPECT_EQ(get_isoweek(ymd(kMaxYear, 6, 15)), get_isoweek(ymd(1983, 6, 15)));
  EXPECT_EQ(get_isoweek(ymd(kMinYear, 1, 1)), get_isoweek(ymd(2016, 1, 1)));  // 2016 - 400 x 46
  // week_start returns the day number of the Monday that starts ISO week 1 of the date's year, and
  // sets weekday through the reference.
  i32 weekday = 0;
  EXPECT_EQ(week_start(ymd(2021, 6, 1), weekday), date_to_days(ymd(2021, 1, 4)));
  EXPECT_EQ(weekday, 5);
  // get_week numbers weeks that start on Sunday, with 1 January always in week 1.
  EXPECT_EQ(get_week(ymd(2021, 1, 1)), 1);
  EXPECT_EQ(get_week(ymd(2021, 1, 3)), 2);  // the first Sunday
  EXPECT_EQ(get_week(ymd(2023, 1, 1)), 1);  // a Sunday
  EXPECT_EQ(get_week(ymd(2023, 1, 8)), 2);
}

// set_week 1 moves to the Monday of week 1 and keeps the zone and the time. set_weekday 7 then
// gives that week's Sunday, and 0 gives the Sunday before it.
TEST(Calendar, WeekAndOrdinalSetters) {
  Date d{pack(2021, 6, 15, 0x16, true), 3600.0};
  ASSERT_EQ(set_week(d, 1), Status::ok);
  EXPECT_EQ(d.packed, pack(2021, 1, 4, 0x16, true));
  EXPECT_EQ(d.time, 3600.0);
  ASSERT_EQ(set_weekday(d, 7), Status::ok);
  EXPECT_EQ(d.packed, pack(2021, 1, 10, 0x16, true));
  ASSERT_EQ(set_weekday(d, 0), Status::ok);  // the Sunday before
  EXPECT_EQ(d.packed, pack(2021, 1, 3, 0x16, true));
  // Year day 60 of leap 2020 is February 29, and 367 rolls over into the next year.
  Date leap{ymd(2020, 5, 5), 0.0};
  ASSERT_EQ(set_yearday(leap, 60), Status::ok);
  EXPECT_EQ(leap.packed, ymd(2020, 2, 29));
  ASSERT_EQ(set_yearday(leap, 367), Status::ok);
  EXPECT_EQ(leap.packed, ymd(2021, 1, 1));
  // A failing setter leaves the date unchanged.
  Date last{ymd(kMaxYear, 6, 1), 0.0};
  EXPECT_EQ(set_yearday(last, 400), Status::out_of_range);
  EXPECT_EQ(last.packed, ymd(kMaxYear, 6, 1));
}

// Hours and minutes combine into seconds, so 5:30 gives 19800. Hours of 16 or more in either
// direction, minutes of 60 and negative minutes are rejected, and so is 16 hours given in seconds.
TEST(Calendar, ZoneFields) {
  u32 zone = 0;
  ASSERT_EQ(make_zone(false, 5, 30, zone), Status::ok);
  EXPECT_EQ(zone_seconds(zone), 19800);
  ASSERT_EQ(make_zone(false, -3, 30, zone), Status::ok);
  EXPECT_EQ(zone_seconds(zone), -12600);  // the sign covers hours and quarters
  ASSERT_EQ(make_zone(true, 0, 30, zone), Status::ok);
  EXPECT_EQ(zone_seconds(zone), -1800);  // under one hour west keeps its sign
  ASSERT_EQ(make_zone(true, 0, 0, zone), Status::ok);
  EXPECT_EQ(zone, 0u);
  ASSERT_EQ(zone_from_seconds(-1800.0, zone), Status::ok);
  EXPECT_EQ(zone_seconds(zone), -1800);
  ASSERT_EQ(zone_from_seconds(-(15 * 3600.0 + 45 * 60), zone), Status::ok);
  EXPECT_EQ(zone_seconds(zone), -(15 * 3600 + 45 * 60));
  EXPECT_EQ(make_zone(false, 16, 0, zone), Status::bad_zone);
  EXPECT_EQ(make_zone(false, -16, 0, zone), Status::bad_zone);
  EXPECT_EQ(make_zone(false, 1, 60, zone), Status::bad_zone);
  EXPECT_EQ(make_zone(false, 1, -15, zone), Status::bad_zone);
  EXPECT_EQ(zone_from_seconds(16 * 3600.0, zone), Status::bad_zone);
}

// Local 01:00 at +5:30 is stored as 3600 - 19800 = -16200 seconds on the local day. Normalising
// keeps that value, and the epoch is midnight of 2000-01-01 UTC minus 16200.
TEST(Calendar, LocalTimeIsStoredAsUtcOfTheLocalDay) {
  Cell cell{};
  ASSERT_EQ(make_at_fields(cell, 2000, 1, 1, 3600.0, false, 5, 30, true), Status::ok);
  EXPECT_EQ(type_of(&cell), TYPE_DATE);
  Date d = read(cell);
  EXPECT_EQ(d.time, -16200.0);
  ASSERT_EQ(normalize(d, d.time, false), Status::ok);
  EXPECT_EQ(d.packed & ~kZoneMask, pack(2000, 1, 1, 0, true));
  EXPECT_EQ(d.time, -16200.0);
  i32 epoch = 0;
  ASSERT_EQ(to_epoch(d, epoch), Status::ok);
  EXPECT_EQ(epoch, 946684800 - 16200);
  // Minute 75 is a bad zone and year 20000 is out of range. Without the time flag the zone and the
  // 99 seconds are dropped, leaving a plain date with time 0.
  EXPECT_EQ(make_at_fields(cell, 2000, 1, 1, 0.0, false, 1, 75, true), Status::bad_zone);
  EXPECT_EQ(make_at_fields(cell, 20000, 1, 1, 0.0, false, 0, 0, false), Status::out_of_range);
  ASSERT_EQ(make_at_fields(cell, 2000, 1, 1, 99.0, false, 2, 0, false), Status::ok);
  EXPECT_EQ(read(cell).packed, ymd(2000, 1, 1));
  EXPECT_EQ(read(cell).time, 0.0);
}

// normalize_time moves the day so that the time plus the zone lies within the local day, and
// returns the new day. At -8, 7h UTC is local -1h, so the day goes back by one and the time
// becomes 31h. At +10, 14h UTC is local 24h, so the day goes forward and the time becomes -10h.
TEST(Calendar, NormalisationKeepsTheLocalTimeWithinItsDay) {
  struct Case {
    u32 zone;
    double time;
    i32 day_shift;
    double normalised;
  };
  u32 minus8 = 0, plus10 = 0;
  ASSERT_EQ(make_zone(false, -8, 0, minus8), Status::ok);
  ASSERT_EQ(make_zone(false, 10, 0, plus10), Status::ok);
  const Case cases[] = {
      {0, 90000.0, 1, 3600.0},           {0, -1.0, -1, 86399.0},
      {0, -86400.0 * 3, -3, 0.0},        {minus8, 30 * 3600.0, 0, 30 * 3600.0},
      {minus8, 7 * 3600.0, -1, 31 * 3600.0}, {plus10, -11 * 3600.0, -1, 13 * 3600.0},
      {plus10, 14 * 3600.0, 1, -10 * 3600.0},
  };
  for (const Case& c : cases) {
    double t = c.time;
    EXPECT_EQ(normalize_time(1000, t, c.zone), 1000 + c.day_shift) << c.time;
    EXPECT_EQ(t, c.normalised) << c.time;
  }
}

// Adding 31 days to 2000-01-01 reaches February 1. Subtracting 32 from there crosses the year back
// to 1999-12-31.
TEST(Calendar, DateArithmetic) {
  Date d{ymd(2000, 1, 1), 0.0};
  ASSERT_EQ(add_days(d, 31), Status::ok);
  EXPECT_EQ(d.packed, ymd(2000, 2, 1));
  ASSERT_EQ(add_days(d, -32), Status::ok);
  EXPECT_EQ(d.packed, ymd(1999, 12, 31));

  // Adding seconds carries across midnight into the next day. Adding seconds to a date without a
  // time sets its time flag.
  Date t{pack(2000, 1, 1, 0, true), 23 * 3600.0};
  ASSERT_EQ(add_seconds(t, 2 * 3600.0), Status::ok);
  EXPECT_EQ(t.packed, pack(2000, 1, 2, 0, true));
  EXPECT_EQ(t.time, 3600.0);
  Date no_time{ymd(2000, 1, 1), 0.0};
  ASSERT_EQ(add_seconds(no_time, 60.0), Status::ok);
  EXPECT_TRUE(has_time_q(no_time.packed));

  // 01:00 on the second day minus 23:00 on the first is only two hours. subtract_dates therefore
  // counts 0 whole days, while difference gives the 7200 seconds.
  EXPECT_EQ(subtract_dates(Date{ymd(2000, 1, 2), 0}, Date{ymd(2000, 1, 1), 0}), 1);
  EXPECT_EQ(subtract_dates(Date{ymd(2000, 1, 2), 3600.0}, Date{ymd(2000, 1, 1), 23 * 3600.0}), 0);
  EXPECT_EQ(difference(Date{ymd(2000, 1, 2), 3600.0}, Date{ymd(2000, 1, 1), 23 * 3600.0}),
            7200.0);

  // Out-of-range additions report out_of_range and leave the date unchanged.
  Date last{ymd(kMaxYear, 12, 31), 0.0};
  EXPECT_EQ(add_days(last, 1), Status::out_of_range);
  EXPECT_EQ(last.packed, ymd(kMaxYear, 12, 31));
  EXPECT_EQ(add_seconds(last, 1e300), Status::out_of_range);
  Date first{ymd(kMinYear, 1, 1), 0.0};
  EXPECT_EQ(add_seconds(first, -1.0), Status::out_of_range);
}

// Times are rounded to the nearest second, so 0.5 gives 1 and 86399.4 on 1969-12-31, which is
// -0.6, gives -1. Results outside the 32-bit range report epoch_range and leave seconds at 0. The
// last two pairs lie just inside and just outside each end of that range.
TEST(Calendar, EpochSecondsAreCheckedAgainstTheIntegerRange) {
  struct Case {
    u32 packed;
    double time;
    Status status;
    i32 seconds;
  };
  const Case cases[] = {
      {pack(1970, 1, 1, 0, true), 0.0, Status::ok, 0},
      {pack(1970, 1, 1, 0, true), 0.5, Status::ok, 1},
      {pack(1969, 12, 31, 0, true), 86399.4, Status::ok, -1},
      {pack(2038, 1, 19, 0, true), 3 * 3600 + 14 * 60 + 7.0, Status::ok, 2147483647},
      {pack(2038, 1, 19, 0, true), 3 * 3600 + 14 * 60 + 8.0, Status::epoch_range, 0},
      {pack(1901, 12, 13, 0, true), 20 * 3600 + 45 * 60 + 52.0, Status::ok, -2147483647 - 1},
      {pack(1901, 12, 13, 0, true), 20 * 3600 + 45 * 60 + 51.0, Status::epoch_range, 0},
      {pack(9999, 1, 1, 0, false), 0.0, Status::epoch_range, 0},
  };
  for (const Case& c : cases) {
    i32 seconds = 0;
    EXPECT_EQ(to_epoch(Date{c.packed, c.time}, seconds), c.status) << c.time;
    EXPECT_EQ(seconds, c.seconds) << c.time;
  }
}

// Seconds that would round to 60 carry into the minute and the hour: 1:59:59.99999 becomes 2:00
// with zero seconds, while 59.99994 stays below the carry. For negative times the fields hold the
// magnitude.
TEST(Calendar, SecondsShownAsSixtyCarryIntoTheMinute) {
  struct Case {
    double seconds;
    i64 hours;
    i32 minutes;
    bool zero_seconds;
  };
  const Case cases[] = {
      {3600 + 59 * 60 + 59.99999, 2, 0, true},
      {59.999996, 0, 1, true},
      {59.99994, 0, 0, false},
      {-(60 + 59.999999), 0, 2, true},
  };
  for (const Case& c : cases) {
    const Clock clock = split_seconds(c.seconds);
    EXPECT_EQ(clock.hours, c.hours) << c.seconds;
    EXPECT_EQ(clock.minutes, c.minutes) << c.seconds;
    EXPECT_EQ(clock.seconds == 0.0, c.zero_seconds) << c.seconds;
  }
  // The carry can also move the date, so one tick before midnight becomes 00:00 of the next day.
  const LocalClock late = local_clock(Date{pack(1999, 12, 31, 0, true), 86399.9999999});
  EXPECT_EQ(late.packed, pack(2000, 1, 1, 0, true));
  EXPECT_EQ(late.clock.hours, 0);
  EXPECT_EQ(late.clock.minutes, 0);
  u32 plus2 = 0;
  ASSERT_EQ(make_zone(false, 2, 0, plus2), Status::ok);
  // At +2 the local clock shows 12 hours for 10h UTC, and the packed date stays the same.
  const LocalClock zoned = local_clock(Date{pack(2000, 1, 1, plus2, true), 10 * 3600.0});
  EXPECT_EQ(zoned.packed, pack(2000, 1, 1, plus2, true));
  EXPECT_EQ(zoned.clock.hours, 12);
}

// write sets the date type but keeps the header's new-line flag. A negative year, the zone and a
// negative time all read back unchanged.
TEST(Calendar, CellsHoldTheWordAndTheTime) {
  Cell cell{};
  cell.header = kNewLineFlag;
  write(cell, Date{pack(-44, 3, 15, 0x45, true), -1234.5});
  EXPECT_EQ(type_of(&cell), TYPE_DATE);
  EXPECT_TRUE(cell.header & kNewLineFlag);
  const Date d = read(cell);
  EXPECT_EQ(year_of(d.packed), -44);
  EXPECT_EQ(month_of(d.packed), 3);
  EXPECT_EQ(day_of(d.packed), 15);
  EXPECT_EQ(zone_of(d.packed), 0x45u);
  EXPECT_EQ(d.time, -1234.5);
  Cell hms{};
  // The nanoseconds become fractions of a second, so 23:59:58 plus 500000000 ns is 86398.5
  // seconds.
  ASSERT_EQ(make_at_hms(hms, 2020, 2, 29, 23, 59, 58, 500000000), Status::ok);
  EXPECT_EQ(read(hms).packed, pack(2020, 2, 29, 0, true));
  EXPECT_DOUBLE_EQ(read(hms).time, 86398.5);
}

}  // namespace
}  // namespace zel::date
