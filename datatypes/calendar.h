// The calendar engine: the arithmetic under `date!` values. It owns the packed date word, day
// numbers in the proleptic Gregorian calendar, weekdays, ISO and Sunday-based weeks, zones in
// quarter hours, the normalisation that keeps a date's local time within its day, epoch seconds
// and the day and time arithmetic of dates.
//
// Packed date word (payload word 1 of a `date!` cell):
//   bits 31-17 signed year, 16 has-time, 15-12 month, 11-7 day,
//   bit 6 zone sign (west of UTC), 5-2 zone hours, 1-0 zone quarter hours.
// The time (payload words 2-3, low word first) is a float64 of UTC seconds counted from the local
// date's midnight: the local time of day is time + zone offset, kept within [0, 86400) by
// `normalize_time`, so days x 86400 + time is the same instant in every zone.
//
// Day numbers count from 1 March of year 0 (day 0, a Wednesday). Divisions are floored here, so
// the formulas are exact for days before that too. Nothing here raises a language error: the
// functions that can fail return a `Status` (see its values for the error each one becomes).
#pragma once
#include "runtime/cell.h"

namespace zel::date {

inline constexpr u32 kHasTime = 1u << 16;
inline constexpr u32 kZoneMask = 0x7F;
inline constexpr u32 kZoneSign = 0x40;
inline constexpr i32 kMinYear = -16384;  // the packed word's 15-bit year range
inline constexpr i32 kMaxYear = 16383;
inline constexpr i32 kUnixEpochDay = 719468;  // 1 January 1970
inline constexpr i32 kSecondsPerDay = 86400;

// Failures a caller turns into a language error.
enum class Status : u8 {
  ok,
  out_of_range,  // the year leaves -16384..16383 or the time is not a finite value of a sane size:
                 // script `type-limit` with `date!`
  bad_zone,      // zone hours outside -15..15 or minutes outside 0..59: script `bad-to-arg`
                 // (or the literal's syntax error when it comes from the lexer)
  epoch_range,   // epoch seconds outside the 32-bit `integer!` range: script `type-limit` with
                 // `integer!`
};

// A date as its cell holds it.
struct Date {
  u32 packed;
  double time;
};

// Packed word fields.
inline i32 year_of(u32 packed) { return static_cast<i32>(packed) >> 17; }
inline i32 month_of(u32 packed) { return static_cast<i32>((packed >> 12) & 0xF); }
inline i32 day_of(u32 packed) { return static_cast<i32>((packed >> 7) & 0x1F); }
inline bool has_time_q(u32 packed) { return (packed & kHasTime) != 0; }
inline u32 zone_of(u32 packed) { return packed & kZoneMask; }

// The word of the given fields, packed as they are (month and day cut to 4 and 5 bits).
u32 pack(i32 year, i32 month, i32 day, u32 zone, bool has_time);

// The cell's date, and a cell made a `date!` holding `d`.
Date read(const Cell& cell);
void write(Cell& cell, const Date& d);

// Day numbers and fields. Months outside 1-12 carry into the year and days outside the month
// roll over: 31 February 2020 is 2 March 2020, day 0 is the last day of the previous month.
i64 days_from_fields(i64 year, i64 month, i64 day);
i32 date_to_days(u32 packed);
// The word of a day number with the zone field and has-time flag (the year must fit the word).
u32 days_to_date(i64 days, u32 zone, bool has_time);
bool days_fit_q(i64 days);  // the day's year lies in kMinYear..kMaxYear
bool leap_year_q(i32 year);
i32 year_first_day(u32 packed);
// The Monday that starts ISO week 1 of the packed year; `weekday` gets the ISO weekday of 1 Jan.
i32 week_start(u32 packed, i32& weekday);
i32 get_yearday(u32 packed);          // 1-based day of the year
i32 get_weekday(i64 days);            // 1 Monday .. 7 Sunday
i32 get_week(u32 packed);             // Sunday-based week: week 1 ends on the first Saturday
i32 get_isoweek(u32 packed);          // ISO 8601 week number

// Zones.
i32 zone_seconds(u32 zone);
// The zone field of a signed offset: `negative` (or negative hours) puts it west of UTC, so a
// zone of -0:30 keeps its sign. Minutes are cut to quarter hours. A zero offset gives field 0.
Status make_zone(bool negative, i32 hours, i32 minutes, u32& zone);
// The zone field of an offset in seconds (a `time!`).
Status zone_from_seconds(double seconds, u32& zone);
double apply_zone(double seconds, u32 zone, bool to_utc);
inline double to_local_time(double seconds, u32 zone) { return apply_zone(seconds, zone, false); }
inline double to_utc_time(double seconds, u32 zone) { return apply_zone(seconds, zone, true); }

// Moves whole days between `time` and the day number so that the local time lies in
// [0, 86400); returns the new day number. `time` must be finite.
i64 normalize_time(i64 days, double& time, u32 zone);
// `d` receives `time` (turned from local to UTC first when `local`), normalised, with its zone
// and has-time flag kept.
Status normalize(Date& d, double time, bool local);

// Epoch seconds: (days - 719468) x 86400 + the time rounded to the nearest second, computed in
// 64 bits; what does not fit an `integer!` is refused.
Status to_epoch(const Date& d, i32& seconds);

// Arithmetic (the add and subtract actions): the result is normalised in the date's zone.
Status add_days(Date& d, i64 days);
Status add_seconds(Date& d, double seconds);  // also sets has-time
// date - date: the day difference, one less when the time difference takes the local time of
// `a`'s zone below midnight.
i32 subtract_dates(const Date& a, const Date& b);
// The seconds from `b` to `a` (the `time!` of the set operation `difference`).
double difference(const Date& a, const Date& b);

// Makers. `make_at_fields` is the lexer's: `time` is local time in the given zone; the fields
// are packed without normalisation. Without a time the zone and time are zero.
Status make_at_fields(Cell& cell, i32 year, i32 month, i32 day, double time, bool zone_negative,
                      i32 zone_hours, i32 zone_minutes, bool has_time);
// A UTC date and time of day (file modification dates).
Status make_at_hms(Cell& cell, i32 year, i32 month, i32 day, i32 hour, i32 minute, i32 second,
                   i32 nanoseconds);

// Setters for week and ordinal dates: each moves the day and keeps zone and has-time.
Status set_week(Date& d, i32 n);     // the Monday of ISO week n
Status set_weekday(Date& d, i32 n);  // weekday n of the date's Monday-based week
Status set_yearday(Date& d, i32 n);  // day n of the date's year

// The local clock of a time of day, as the time writer shows it: seconds that the six
// significant digits of the text round up to 60 carry into the minute, and on into the hour.
struct Clock {
  i64 hours;
  i32 minutes;
  double seconds;
};
Clock split_seconds(double seconds);  // of |seconds|; hours are not wrapped
// The local date and clock of a date with a time; a carry past 23:59 moves to the next day.
struct LocalClock {
  u32 packed;
  Clock clock;
};
LocalClock local_clock(const Date& d);

}  // namespace zel::date
