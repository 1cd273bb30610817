// The text of a date!: day, month name, year, and with a time the local clock and the zone
// (15-Jan-2021/10:30:00+05:30). The clock is the one the time writer shows, so seconds that
// round up to 60 carry into the minute, and past midnight into the next day.
#include <cstring>

#include "datatypes/block.h"
#include "datatypes/date.h"
#include "datatypes/string.h"
#include "datatypes/time.h"
#include "runtime/fire.h"

namespace zel::date {

namespace {

constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

i32 append(Cell* out, const char* text, i32 budget) {
  const i32 n = static_cast<i32>(std::strlen(text));
  string::concatenate_literal_part(out, text, n);
  return budget - n;
}

i32 append_digits(Cell* out, i32 value, i32 width, i32 budget) {
  char text[12];
  i32 n = 0;
  do {
    text[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0 || n < width);
  char ordered[12];
  for (i32 i = 0; i < n; ++i) ordered[i] = text[n - 1 - i];
  ordered[n] = 0;
  return append(out, ordered, budget);
}

// The first three characters of the month's name in the locale's block.
i32 append_month(Cell* out, i32 month, i32 budget) {
  const Cell* source = months_source ? months_source() : nullptr;
  if (source == nullptr) return append(out, kMonths[month - 1], budget);
  Cell months = *source;
  const bool usable =
      block::any_block_q(type_of(&months)) && block::length_from_head(&months) >= month;
  Cell* name = usable ? block::head_cell(&months) + (month - 1) : nullptr;
  if (name == nullptr || type_of(name) != TYPE_STRING) {
    fire(ErrorCategory::script, script_error::invalid_months);
  }
  Cell copy = *name;
  string::concatenate(out, &copy, 3, 0, true, 0);
  const i32 length = string::length_from_head(&copy);
  return budget - (length < 3 ? length : 3);
}

i32 append_zone(Cell* out, u32 zone, i32 budget) {
  budget = append(out, (zone & kZoneSign) ? "-" : "+", budget);
  budget = append_digits(out, static_cast<i32>((zone >> 2) & 0xF), 2, budget);
  budget = append(out, ":", budget);
  return append_digits(out, static_cast<i32>(zone & 3) * 15, 2, budget);
}

}  // namespace

i32 form(Cell* value, Cell* out, Cell*, i32 budget) {
  const Date d = read(*value);
  const bool timed = has_time_q(d.packed);
  const LocalClock local = timed ? local_clock(d) : LocalClock{d.packed, {0, 0, 0}};
  const i32 year = year_of(local.packed);
  const char* separator = year < 0 ? "/" : "-";
  budget = append_digits(out, day_of(local.packed), 1, budget);
  budget = append(out, separator, budget);
  budget = append_month(out, month_of(local.packed), budget);
  budget = append(out, separator, budget);
  if (year < 0) budget = append(out, "-", budget);
  budget = append_digits(out, year < 0 ? -year : year, 4, budget);
  if (!timed) return budget;
  budget = append(out, "/", budget);
  budget = time::form_clock(local.clock, out, budget);
  if (zone_of(d.packed) != 0) budget = append_zone(out, zone_of(d.packed), budget);
  return budget;
}

}  // namespace zel::date
