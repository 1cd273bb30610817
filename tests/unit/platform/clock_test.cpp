// Packed dates with their zone bits, and the time of day.
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

namespace zel {
namespace {

// The low seven bits hold the zone: the sign at bit 4 of the shifted value, whole hours, then
// quarter hours in the lowest two bits; 330 minutes is 5 h and 2 quarters, (5 << 2) | 2 = 22, and
// -330 adds the sign, giving 86.
TEST(Clock, PackedDateZoneBits) {
  struct Case {
    i32 offset_minutes;
    i32 zone;
  };
  const Case cases[] = {
      {0, 0},    {330, 22}, {-330, 86}, {-225, ((3 | 16) << 2) | 3}, {225, (3 << 2) | 3},
      {-45, (16 << 2) | 3}, {60, 4}, {-600, (10 | 16) << 2}, {840, 14 << 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::pack_date(2026, 12, 31, c.offset_minutes) & 0x7F, c.zone) << c.offset_minutes;
  }
  // Above the zone, the day starts at bit 7, the month at bit 12 and the year at bit 17.
  EXPECT_EQ(platform::pack_date(2026, 12, 31, 0), (2026 << 17) | (12 << 12) | (31 << 7));
}

TEST(Clock, TodayAndTimeOfDay) {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  gmtime_r(&now, &t);
  const i32 date = platform::get_date(true);
  // The last minute of the UTC day is skipped so a date change between the two reads cannot fail
  // the comparison.
  if (t.tm_hour != 23 || t.tm_min != 59) {
    EXPECT_EQ(date, platform::pack_date(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, 0));
  }
  const double whole = platform::get_time(1, false);
  EXPECT_EQ(whole, static_cast<double>(static_cast<i64>(whole)));
  EXPECT_GE(whole, 0);
  EXPECT_LT(whole, 86400);
  const double precise = platform::get_time(1, true);
  EXPECT_LT(precise, 86400);
  EXPECT_GE(precise, 0);
}

TEST(Clock, WaitTakesAnyDuration) {
  // NaN, negative, zero and fractional durations must all return.
  for (const double seconds : {std::nan(""), -1.0, 0.0, 0.0015}) platform::wait(seconds);
}

}  // namespace
}  // namespace zel
