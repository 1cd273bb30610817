// The calendar engine: day numbers, weeks, zones, normalisation and date arithmetic.
// Divisions that can meet negative operands are floored, so every day number maps to exactly one
// proleptic Gregorian date and back.
#include "datatypes/calendar.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "runtime/float_text.h"

namespace zel::date {
namespace {

// Largest time magnitude accepted before normalising: far beyond any packable date, small enough
// for exact 64-bit day counts.
constexpr double kTimeLimit = 1e13;

// Rounds toward negative infinity: -1 / 4 gives -1 here, where C++ division gives 0. `b` must be
// nonzero.
i64 floor_div(i64 a, i64 b) {
  i64 q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// The result takes the sign of `b`: floor_mod(-1, 7) is 6.
i64 floor_mod(i64 a, i64 b) { return a - floor_div(a, b) * b; }

// Day number of 1 March of the shifted year y (the year that starts in March).
i64 shifted_year_start(i64 y) {
  // Shifted year 0 starts at day 0, and year 1 starts at day 365. Leap days are counted up to the
  // February that ends year y.
  return 365 * y + floor_div(y, 4) - floor_div(y, 100) + floor_div(y, 400);
}

// The Monday that starts ISO week 1 of the year; `weekday` gets the ISO weekday of 1 January.
i64 week_start_of_year(i64 year, i32& weekday) {
  // Day 0 is a Wednesday, so (days + 2) mod 7 + 1 gives 1 for Monday through 7 for Sunday. ISO
  // week 1 holds 4 January: if 1 January falls on Monday to Thursday, the week starts on the
  // Monday on or before it; otherwise it starts on the next Monday. A Friday gives first + 3.
  const i64 first = days_from_fields(year, 1, 1);
  weekday = static_cast<i32>(floor_mod(first + 2, 7)) + 1;
  return weekday <= 4 ? first + 1 - weekday : first + 8 - weekday;
}

bool time_ok(double t) { return std::isfinite(t) && std::fabs(t) < kTimeLimit; }

double zone_offset_hours(u32 zone) {
  // Bits 5-2 hold hours and bits 1-0 quarter hours: a field of 21 gives 5.25 hours, made negative
  // by the sign bit.
  const double hours = static_cast<double>((zone >> 2) & 0xF) + (zone & 3) / 4.0;
  return (zone & kZoneSign) ? -hours : hours;
}

// Refuses a day whose year cannot be packed, and keeps the zone and has-time flag.
Status move_to_day(Date& d, i64 days) {
  if (!days_fit_q(days)) return Status::out_of_range;
  d.packed = days_to_date(days, zone_of(d.packed), has_time_q(d.packed));
  return Status::ok;
}

// True when the six significant digits the time writer shows for `seconds` read "60".
bool shows_sixty(double seconds) {
  // Values below 59 cannot read 60. A digit string of "6" with the point after two digits is the
  // value 60, as in 59.9999996.
  if (seconds < 59.0) return false;
  i32 point = 0;
  i32 count = 0;
  bool sign = false;
  const char* digits = dtoa::to_digits(seconds, 6, point, sign, count, false);
  return point == 2 && std::strcmp(digits, "6") == 0;
}

}  // namespace

// The year fills the top 15 bits; `year_of` restores a negative year's sign with an arithmetic
// shift.
u32 pack(i32 year, i32 month, i32 day, u32 zone, bool has_time) {
  return (static_cast<u32>(year) << 17) | ((static_cast<u32>(month) & 0xF) << 12) |
         ((static_cast<u32>(day) & 0x1F) << 7) | (has_time ? kHasTime : 0) | (zone & kZoneMask);
}

// The time's 64 bits are split across `data2` (low) and `data3` (high) and copied bit for bit.
Date read(const Cell& cell) {
  Date d{cell.data1, 0.0};
  const u64 bits = (static_cast<u64>(cell.data3) << 32) | cell.data2;
  std::memcpy(&d.time, &bits, sizeof bits);
  return d;
}

void write(Cell& cell, const Date& d) {
  cell::set_type(&cell, TYPE_DATE);
  u64 bits = 0;
  std::memcpy(&bits, &d.time, sizeof bits);
  cell.data1 = d.packed;
  cell.data2 = static_cast<u32>(bits);
  cell.data3 = static_cast<u32>(bits >> 32);
}

// Months outside 1-12 carry into the year first, so month 13 of 2019 is January 2020. (306 * m +
// 5) / 10 counts the days before month m of the shifted year. For 1 January 1970: m = 10, y =
// 1969, the year starts at day 719162, and 306 more days give 719468.
i64 days_from_fields(i64 year, i64 month, i64 day) {
  year += floor_div(month - 1, 12);
  month = floor_mod(month - 1, 12) + 1;
  const i64 m = (month + 9) % 12;  // 0 March .. 11 February
  const i64 y = year - m / 10;     // January and February belong to the previous shifted year
  return shifted_year_start(y) + (306 * m + 5) / 10 + (day - 1);
}

i32 date_to_days(u32 packed) {
  return static_cast<i32>(days_from_fields(year_of(packed), month_of(packed), day_of(packed)));
}

// Estimates the shifted year from the 365.2425-day mean year and steps back once if the estimate
// overshoots. For day 719468: y = 1969, r = 306, mi = 10, so month 1, year 1970, day 1.
u32 days_to_date(i64 days, u32 zone, bool has_time) {
  i64 y = static_cast<i64>(std::floor((10000.0 * static_cast<double>(days) + 14780.0) / 3652425.0));
  i64 r = days - shifted_year_start(y);
  if (r < 0) {
    --y;
    r = days - shifted_year_start(y);
  }
  const i64 mi = (100 * r + 52) / 3060;
  const i64 month = (mi + 2) % 12 + 1;
  const i64 year = y + (mi + 2) / 12;
  const i64 day = r - (306 * mi + 5) / 10 + 1;
  return pack(static_cast<i32>(year), static_cast<i32>(month), static_cast<i32>(day), zone,
              has_time);
}

bool days_fit_q(i64 days) {
  return days >= days_from_fields(kMinYear, 1, 1) && days <= days_from_fields(kMaxYear, 12, 31);
}

// Century years are leap years only when divisible by 400.
bool leap_year_q(i32 year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

i32 year_first_day(u32 packed) {
  return static_cast<i32>(days_from_fields(year_of(packed), 1, 1));
}

// 719468 + 2 leaves 3 mod 7, so 1 January 1970 gives 4, a Thursday.
i32 get_weekday(i64 days) { return static_cast<i32>(floor_mod(days + 2, 7)) + 1; }

i32 week_start(u32 packed, i32& weekday) {
  return static_cast<i32>(week_start_of_year(year_of(packed), weekday));
}

i32 get_yearday(u32 packed) { return date_to_days(packed) - year_first_day(packed) + 1; }

i32 get_week(u32 packed) {
  // Counts 1 January's weekday from Sunday = 0. When 1 January is a Wednesday (3), year days 1 to
  // 4 fall in week 1, and day 5, the Sunday, starts week 2.
  const i32 days_after_sunday = static_cast<i32>(floor_mod(year_first_day(packed) + 3, 7));
  return (get_yearday(packed) + days_after_sunday - 1) / 7 + 1;
}

// Days on or after next year's week-1 Monday are in week 1. Days before this year's week-1 Monday
// belong to last year's final week: week 53 when 1 January is a Friday, or a Saturday after a leap
// year, and otherwise week 52.
i32 get_isoweek(u32 packed) {
  const i32 days = date_to_days(packed);
  i32 first_weekday = 0;
  const i32 start = week_start(packed, first_weekday);
  if (days >= start) {
    i32 next_weekday = 0;  // the next year may lie beyond the packed word's range
    if (days >= week_start_of_year(year_of(packed) + 1, next_weekday)) return 1;
    return (days - start) / 7 + 1;
  }
  if (first_weekday == 5) return 53;
  if (first_weekday == 6) return leap_year_q(year_of(packed) - 1) ? 53 : 52;
  return 52;
}

i32 zone_seconds(u32 zone) {
  const i32 seconds = static_cast<i32>(((zone >> 2) & 0xF) * 3600 + (zone & 3) * 900);
  return (zone & kZoneSign) ? -seconds : seconds;
}

// Minutes are cut down to quarter hours, so 50 becomes 3 quarters. A zero field never carries the
// sign, so -0:00 equals 0:00, while -0:30 stays west.
Status make_zone(bool negative, i32 hours, i32 minutes, u32& zone) {
  if (hours < -15 || hours > 15 || minutes < 0 || minutes > 59) return Status::bad_zone;
  if (hours < 0) negative = true;
  zone = (static_cast<u32>(std::abs(hours)) << 2) | static_cast<u32>(minutes / 15);
  if (negative && zone != 0) zone |= kZoneSign;
  return Status::ok;
}

Status zone_from_seconds(double seconds, u32& zone) {
  // Hours and minutes are floored from the magnitude and leftover seconds are dropped; the sign
  // comes from `seconds`.
  if (!time_ok(seconds)) return Status::bad_zone;
  const double magnitude = std::fabs(seconds);
  const double hours = std::floor(magnitude / 3600.0);
  if (hours > 15) return Status::bad_zone;
  const double minutes = std::floor(std::fmod(magnitude, 3600.0) / 60.0);
  return make_zone(seconds < 0, static_cast<i32>(hours), static_cast<i32>(minutes), zone);
}

double apply_zone(double seconds, u32 zone, bool to_utc) {
  const double offset = zone_seconds(zone);
  return to_utc ? seconds - offset : seconds + offset;
}

// Moves whole days out of the local time, truncated toward zero, then corrects once in each
// direction. At zone 0, a time of 90000 gives days + 1 and time 3600, and -3600 gives days - 1 and
// time 82800. A time that is not finite, or too large, leaves the days unchanged.
i64 normalize_time(i64 days, double& time, u32 zone) {
  if (!time_ok(time)) return days;
  const double z = zone_offset_hours(zone);
  const i64 n = static_cast<i64>(std::trunc(time / 3600.0 + z)) / 24;
  days += n;
  time -= static_cast<double>(n) * kSecondsPerDay;
  if (z * 3600.0 + time < 0) {
    --days;
    time += kSecondsPerDay;
  }
  if (z * 3600.0 + time >= kSecondsPerDay) {  // a rounding of the step above
    ++days;
    time -= kSecondsPerDay;
  }
  return days;
}

// `d` is changed only on success; a day out of range leaves it as it was.
Status normalize(Date& d, double time, bool local) {
  const u32 zone = zone_of(d.packed);
  if (local) time = to_utc_time(time, zone);
  if (!time_ok(time)) return Status::out_of_range;
  const i64 days = normalize_time(date_to_days(d.packed), time, zone);
  if (Status s = move_to_day(d, days); s != Status::ok) return s;
  d.time = time;
  return Status::ok;
}

// Rounds the time half up to whole seconds before the range check.
Status to_epoch(const Date& d, i32& seconds) {
  if (!time_ok(d.time)) return Status::epoch_range;
  const i64 total = (static_cast<i64>(date_to_days(d.packed)) - kUnixEpochDay) * kSecondsPerDay +
                    static_cast<i64>(std::floor(d.time + 0.5));
  if (total < std::numeric_limits<i32>::min() || total > std::numeric_limits<i32>::max()) {
    return Status::epoch_range;
  }
  seconds = static_cast<i32>(total);
  return Status::ok;
}

// Normalises after adding the days, since the stored time may already lie outside its day.
Status add_days(Date& d, i64 days) {
  double time = d.time;
  if (!time_ok(time)) return Status::out_of_range;
  const i64 moved = normalize_time(date_to_days(d.packed) + days, time, zone_of(d.packed));
  if (Status s = move_to_day(d, moved); s != Status::ok) return s;
  d.time = time;
  return Status::ok;
}

// Works on a copy with has-time set, so `d` changes only on success.
Status add_seconds(Date& d, double seconds) {
  Date moved{d.packed | kHasTime, d.time};
  if (Status s = normalize(moved, d.time + seconds, false); s != Status::ok) return s;
  d = moved;
  return Status::ok;
}

// Normalises the time difference in `a`'s zone and returns just the day count.
i32 subtract_dates(const Date& a, const Date& b) {
  double time = a.time - b.time;
  const i64 days = static_cast<i64>(date_to_days(a.packed)) - date_to_days(b.packed);
  return static_cast<i32>(normalize_time(days, time, zone_of(a.packed)));
}

double difference(const Date& a, const Date& b) {
  const double days = static_cast<double>(date_to_days(a.packed)) - date_to_days(b.packed);
  return days * kSecondsPerDay + (a.time - b.time);
}

// The zone is built only when there is a time, and the time is turned from local to UTC. The
// fields are packed as given.
Status make_at_fields(Cell& cell, i32 year, i32 month, i32 day, double time, bool zone_negative,
                      i32 zone_hours, i32 zone_minutes, bool has_time) {
  if (year < kMinYear || year > kMaxYear) return Status::out_of_range;
  u32 zone = 0;
  if (has_time) {
    if (Status s = make_zone(zone_negative, zone_hours, zone_minutes, zone); s != Status::ok) {
      return s;
    }
  }
  write(cell, Date{pack(year, month, day, zone, has_time), has_time ? to_utc_time(time, zone) : 0});
  return Status::ok;
}

// Packs zone 0 with has-time set; the time is stored as given, not normalised.
Status make_at_hms(Cell& cell, i32 year, i32 month, i32 day, i32 hour, i32 minute, i32 second,
                   i32 nanoseconds) {
  if (year < kMinYear || year > kMaxYear) return Status::out_of_range;
  const double time = 3600.0 * hour + 60.0 * minute + second + 1e-9 * nanoseconds;
  write(cell, Date{pack(year, month, day, 0, true), time});
  return Status::ok;
}

// Counts from the Monday of ISO week 1, so n = 0 gives the Monday before it.
Status set_week(Date& d, i32 n) {
  i32 weekday = 0;
  return move_to_day(d, week_start(d.packed, weekday) + (static_cast<i64>(n) - 1) * 7);
}

// Subtracting the current weekday minus one finds the week's Monday, and weekday n is n - 1 days
// after it.
Status set_weekday(Date& d, i32 n) {
  const i64 days = date_to_days(d.packed);
  return move_to_day(d, days + n - 1 - floor_mod(days + 2, 7));
}

Status set_yearday(Date& d, i32 n) {
  return move_to_day(d, static_cast<i64>(year_first_day(d.packed)) + n - 1);
}

// Works on the magnitude: floored hours and minutes, with the seconds as the remainder modulo 60.
// A carry from 60 seconds moves into the minutes and then the hours.
Clock split_seconds(double seconds) {
  const double t = std::fabs(seconds);
  Clock c{static_cast<i64>(std::floor(t / 3600.0)),
          static_cast<i32>(std::floor(std::fmod(t, 3600.0) / 60.0)), std::fmod(t, 60.0)};
  if (shows_sixty(c.seconds)) {
    c.seconds = 0;
    if (++c.minutes == 60) {
      c.minutes = 0;
      ++c.hours;
    }
  }
  return c;
}

// Normalises a copy, falling back to the original if that fails. A clock that reaches 24 hours
// moves to the next day only when that day fits the packed range; otherwise the hours stay at 24
// or more.
LocalClock local_clock(const Date& d) {
  Date n = d;
  if (normalize(n, d.time, false) != Status::ok) n = d;
  const u32 zone = zone_of(n.packed);
  LocalClock result{n.packed, split_seconds(to_local_time(n.time, zone))};
  if (result.clock.hours >= 24) {
    const i64 next = static_cast<i64>(date_to_days(n.packed)) + 1;
    if (days_fit_q(next)) {
      result.clock.hours -= 24;
      result.packed = days_to_date(next, zone, has_time_q(n.packed));
    }
  }
  return result;
}

}  // namespace zel::date
