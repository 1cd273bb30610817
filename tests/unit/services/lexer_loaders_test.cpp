// The loaders installed with the lexer: dates are built by the calendar engine's maker.
#include <gtest/gtest.h>

#include "datatypes/calendar.h"
#include "services/lexer.h"

namespace zel::lexer {
namespace {

// Uses the loaders that init installs, not recording ones. With one set, result is the first value
// itself rather than a wrapping block.
Cell load_one(const std::string& text) {
  init();
  ScanOptions options;
  options.one = true;
  Cell result{};
  scan(&result, reinterpret_cast<const u8*>(text.data()), static_cast<u32>(text.size()), options,
       nullptr);
  return result;
}

TEST(LexerLoaders, DatesAreBuiltByTheCalendarMaker) {
  static const struct {
    const char* text;
    i32 year, month, day;
    bool has_time;
    u32 zone;  // packed zone bits
    double time;  // UTC seconds of the local date
  } cases[] = {
      {"1-Jan-2020", 2020, 1, 1, false, 0, 0},
      {"2020-W01-1", 2019, 12, 30, false, 0, 0},
      {"2020-02-29/10:30", 2020, 2, 29, true, 0, 37800},
      {"2020-01-01T10:30+1:00", 2020, 1, 1, true, 4, 37800 - 3600},
      {"2020-01-01T10:30-00:30", 2020, 1, 1, true, date::kZoneSign | 2, 37800 + 1800},
  };
  // The stored time is UTC, so a positive zone is subtracted: 10:30+1:00 gives 37800 - 3600 =
  // 34200, and -00:30 gives 37800 + 1800.
  for (const auto& c : cases) {
    const Cell cell = load_one(c.text);
    ASSERT_EQ(type_of(&cell), TYPE_DATE) << c.text;
    const date::Date d = date::read(cell);
    EXPECT_EQ(date::year_of(d.packed), c.year) << c.text;
    EXPECT_EQ(date::month_of(d.packed), c.month) << c.text;
    EXPECT_EQ(date::day_of(d.packed), c.day) << c.text;
    EXPECT_EQ(date::has_time_q(d.packed), c.has_time) << c.text;
    EXPECT_EQ(date::zone_of(d.packed), c.zone) << c.text;
    EXPECT_EQ(d.time, c.time) << c.text;
  }
}

TEST(LexerLoaders, ADateKeepsItsNewLineMark) {
  // The line break before the date must set kNewLineFlag on the cell the calendar maker builds.
  const Cell cell = load_one("\n1-Jan-2020");
  EXPECT_EQ(type_of(&cell), TYPE_DATE);
  EXPECT_TRUE(cell.header & kNewLineFlag);
}

}  // namespace
}  // namespace zel::lexer
