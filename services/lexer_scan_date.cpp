// Scanner of date tokens: day-month-year and year-month-day forms with numeric or named
// months, ISO basic, week and ordinal forms, each with an optional time and zone.
#include "services/lexer_internal.h"

namespace zel::lexer {

namespace {

// month_name accepts any prefix of three or more letters of these names and takes the first match
// in this order, so "sep", "sept" and "september" all give month 9.
constexpr const char* kMonths[12] = {"january", "february", "march",     "april",
                                     "may",     "june",     "july",      "august",
                                     "september", "october", "november", "december"};
// February is listed with 29 days, and days_in_month lowers it to 28 in common years.
constexpr int kMonthDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Gregorian rule: 1900 is not a leap year, but 2000 is.
bool leap_q(i32 year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(i32 year, i32 month) {
  // Month is 1-based and must already be in 1..12; valid_q checks that before it calls here.
  return (month == 2 && !leap_q(year)) ? 28 : kMonthDays[month - 1];
}

// Days from 1970-01-01 to the given date (proleptic Gregorian).
i64 days_from_civil(i64 y, i64 m, i64 d) {
  // Years are counted from March so that the leap day falls last; January and February belong to
  // the year before.
  y -= m <= 2;
  // Floors toward minus infinity, so negative years land in the right 400-year era.
  const i64 era = (y >= 0 ? y : y - 399) / 400;
  const i64 yoe = y - era * 400;
  // Day of the year counted from March 1: March 1 gives 0, and January 1 gives (153*10+2)/5 = 306.
  const i64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const i64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // Each 400-year era has 146097 days, and 719468 moves the origin to 1970-01-01: that date gives
  // era 4 and doe 135080, and 584388 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

// Inverse of days_from_civil; it writes only the year, month and day of f and leaves time and zone
// as they are.
void civil_from_days(i64 z, DateFields& f) {
  z += 719468;
  const i64 era = (z >= 0 ? z : z - 146096) / 146097;
  const i64 doe = z - era * 146097;
  const i64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const i64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const i64 mp = (5 * doy + 2) / 153;
  f.day = static_cast<i32>(doy - (153 * mp + 2) / 5 + 1);
  f.month = static_cast<i32>(mp < 10 ? mp + 3 : mp - 9);
  // Undoes the March-based year, so January and February move into the next year.
  f.year = static_cast<i32>(yoe + era * 400 + (f.month <= 2));
}

// ISO weekday, 1 = Monday.
int weekday_of(i64 days) { return static_cast<int>(((days + 3) % 7 + 7) % 7) + 1; }

// at() answers false past the end, so callers can test a byte without checking bounds.
struct Cursor {
  const u8* p;
  const u8* end;
  bool at(u8 b) const { return p < end && *p == b; }
  bool more() const { return p < end; }
};

// Optional "-" and up to 4 digits.
bool signed_number(Cursor& c, i32* value, int* digits) {
  // The digit count excludes the sign; parse_date and separated_form use it to spot a 4-digit year
  // and to decide whether to expand a 2-digit year.
  const bool negative = c.at('-');
  if (negative) ++c.p;
  const IntScan n = scan_digits(c.p, c.end, 0, 4);
  if (n.error) return false;
  *digits = static_cast<int>(n.next - c.p);
  *value = negative ? -n.value : n.value;
  c.p = n.next;
  return true;
}

// The cursor moves only on success.
bool digits(Cursor& c, int exact, int max, i32* value) {
  const IntScan n = scan_digits(c.p, c.end, exact, max);
  if (n.error) return false;
  *value = n.value;
  c.p = n.next;
  return true;
}

// Seconds: digits with an optional point and fraction.
bool seconds(Cursor& c, double* out) {
  // At least one digit must come before an optional point, so "5." passes here and ".5" does not.
  const u8* start = c.p;
  while (c.more() && digit_q(*c.p)) ++c.p;
  if (c.p == start) return false;
  if (c.at('.')) {
    ++c.p;
    while (c.more() && digit_q(*c.p)) ++c.p;
  }
  return decimal_to_double(start, c.p, 0, out);
}

// With no "Z" and no sign there is no zone, and the call still succeeds; "Z" sets a zero offset.
// The basic form needs exactly hhmm, while the extended form takes "+5", "+05:30" or "+0530".
bool zone(Cursor& c, DateFields& f, bool basic) {
  if (c.at('Z')) {
    ++c.p;
    f.has_zone = true;
    return true;
  }
  if (!c.at('+') && !c.at('-')) return true;
  const bool negative = *c.p++ == '-';
  i32 hours = 0;
  i32 minutes = 0;
  if (!digits(c, basic ? 2 : 0, 2, &hours)) return false;
  if (basic) {
    if (!digits(c, 2, 2, &minutes)) return false;
  } else {
    if (c.at(':')) ++c.p;
    // Minutes are read only if bytes remain, so "+05" ends the zone.
    if (c.more() && !digits(c, 0, 2, &minutes)) return false;
  }
  // The sign is also kept apart, since "-00:30" has zero hours.
  f.zone_hours = negative ? -hours : hours;
  f.zone_minutes = minutes;
  f.zone_negative = negative;
  f.has_zone = true;
  return true;
}

// Hours and minutes are required and seconds are optional; "10:30:15.5" gives 37815.5 seconds.
bool time_part(Cursor& c, DateFields& f) {
  i32 hours = 0;
  i32 minutes = 0;
  double secs = 0;
  if (!digits(c, 0, 2, &hours) || !c.at(':')) return false;
  ++c.p;
  if (!digits(c, 0, 2, &minutes)) return false;
  if (c.at(':')) {
    ++c.p;
    if (!seconds(c, &secs)) return false;
  }
  if (!zone(c, f, false)) return false;
  // Ranges are checked after the zone is read, so "24:00" fails.
  if (hours >= 24 || minutes >= 60 || secs >= 60) return false;
  f.time = secs + minutes * 60 + hours * 3600;
  f.has_time = true;
  return true;
}

bool optional_time(Cursor& c, DateFields& f) {
  // With no "/" or "T" there is a date only, which succeeds.
  if (!c.at('/') && !c.at('T')) return true;
  ++c.p;
  return time_part(c, f);
}

// The year is already read. After it come exactly MMDD, then "T" and hhmm, then either seconds or
// "Z", so both "20240115T103000Z" and "20240115T1030Z" pass.
bool basic_form(Cursor& c, i32 year, DateFields& f) {
  i32 hours = 0;
  i32 minutes = 0;
  f.year = year;
  if (!digits(c, 2, 2, &f.month) || !digits(c, 2, 2, &f.day) || !c.at('T')) return false;
  ++c.p;
  // The c.more() after the minutes rules out a basic time that stops at hhmm.
  if (!digits(c, 2, 2, &hours) || !c.more() || !digits(c, 2, 2, &minutes) || !c.more()) {
    return false;
  }
  double secs = 0;
  if (!c.at('Z')) {
    if (!seconds(c, &secs)) return false;
  }
  if (!zone(c, f, true)) return false;
  if (hours >= 24 || minutes >= 60 || secs >= 60) return false;
  f.time = secs + minutes * 60 + hours * 3600;
  f.has_time = true;
  return true;
}

void set_from_days(i64 days, DateFields& f) { civil_from_days(days, f); }

// ISO weeks start on Monday, and week 1 holds January 4; in 2024 January 4 is a Thursday, so W01-1
// is 2024-01-01.
bool week_form(Cursor& c, i32 year, DateFields& f) {
  ++c.p;  // "W"
  i32 week = 0;
  i32 day = 1;
  if (!digits(c, 2, 2, &week) || week < 1 || week > 53) return false;
  if (c.at('-')) {
    ++c.p;
    if (!digits(c, 1, 1, &day) || day < 1 || day > 7) return false;
  }
  const i64 jan4 = days_from_civil(year, 1, 4);
  const i64 monday = jan4 - (weekday_of(jan4) - 1);
  // A late week can run into the next year; the day count carries it there.
  set_from_days(monday + (week - 1) * 7 + (day - 1), f);
  return optional_time(c, f);
}

// Day 60 of 2024 is days_from_civil(2024,1,1) + 59, which is February 29.
bool ordinal_form(Cursor& c, i32 year, i32 day, DateFields& f) {
  const int days = leap_q(year) ? 366 : 365;
  if (day < 1 || day > days) return false;
  set_from_days(days_from_civil(year, 1, 1) + day - 1, f);
  return optional_time(c, f);
}

// Reads up to the separator; names shorter than 3 or longer than 9 letters fail.
bool month_name(Cursor& c, u8 separator, i32* month) {
  const u8* start = c.p;
  while (c.more() && *c.p != separator) ++c.p;
  const long length = c.p - start;
  if (length < 3 || length > 9) return false;
  for (int m = 0; m < 12; ++m) {
    const char* name = kMonths[m];
    long i = 0;
    while (i < length && name[i] && lower(start[i]) == static_cast<u8>(name[i])) ++i;
    if (i == length) {
      *month = m + 1;
      return true;
    }
  }
  return false;
}

// The same separator must follow the month. With "-" a numeric month may have up to 3 digits and
// with "/" up to 2, and values over 12 fail later in valid_q.
bool separated_form(Cursor& c, i32 first, int first_digits, DateFields& f) {
  const u8 separator = *c.p++;
  i32 month = 0;
  if (c.more() && digit_q(*c.p)) {
    if (!digits(c, 0, separator == '-' ? 3 : 2, &month)) return false;
  } else if (!month_name(c, separator, &month)) {
    return false;
  }
  if (!c.at(separator)) return false;
  ++c.p;
  i32 last = 0;
  int last_digits = 0;
  if (!signed_number(c, &last, &last_digits)) return false;
  i32 year = first;
  int year_digits = first_digits;
  f.day = last;
  // first is the day when last is negative, above 31, or first is below 100 while last is at most
  // 31: "15-Jan-2024" and "5/3/24" are read day first, and "2024-01-15" year first.
  if (last < 0 || last > 31 || (first < 100 && last < 32)) {
    f.day = first, year = last, year_digits = last_digits;
  }
  // Applies only to years written with one or two digits: 0..49 become 20xx and 50..99 become
  // 19xx, while "0024" stays 24.
  if (year >= 0 && year <= 99 && year_digits < 3) year += year < 50 ? 2000 : 1900;
  f.year = year;
  f.month = month;
  return optional_time(c, f);
}

// Zone hours must be within ±15 and zone minutes under 60.
bool valid_q(const DateFields& f) {
  if (f.year < -9999 || f.year > 9999 || f.month < 1 || f.month > 12) return false;
  if (f.day < 1 || f.day > days_in_month(f.year, f.month)) return false;
  return f.zone_hours >= -15 && f.zone_hours <= 15 && f.zone_minutes < 60;
}

bool parse_date(const u8* start, const u8* end, DateFields& f) {
  // f is reset first, so nothing from an earlier parse survives a failure.
  f = DateFields{};
  Cursor c{start, end};
  i32 first = 0;
  int first_digits = 0;
  // A lone number is not a date.
  if (!signed_number(c, &first, &first_digits) || !c.more()) return false;
  bool ok;
  // A digit right after the number means signed_number stopped at 4 digits, which marks the basic
  // form.
  if (digit_q(*c.p)) {
    ok = basic_form(c, first, f);
  } else if (c.at('-') && c.p + 1 < end && c.p[1] == 'W' && first_digits == 4) {
    ++c.p;
    ok = week_form(c, first, f);
  } else if (c.at('-') && end - c.p >= 4 && digit_q(c.p[1]) && digit_q(c.p[2]) &&
             digit_q(c.p[3]) && (end - c.p == 4 || !digit_q(c.p[4]))) {
    // Exactly three digits followed by the end or a non-digit make an ordinal date such as
    // "2024-060"; "2024-01-15" falls through to the separated form.
    ++c.p;
    i32 day = 0;
    ok = digits(c, 3, 3, &day) && ordinal_form(c, first, day, f);
  } else if (c.at('-') || c.at('/')) {
    ok = separated_form(c, first, first_digits, f);
  } else {
    ok = false;
  }
  // Every byte must be used, and the fields must form a real date.
  return ok && c.p == end && valid_q(f);
}

void scan_date(LexerState& s, const Token& t, Scanned& scanned, bool) {
  if (!parse_date(t.start, t.end, scanned.date)) invalid(s, t, TYPE_DATE);
  s.kind = scanned.kind = TYPE_DATE;
}

}  // namespace

void register_date_scanner(Scanner* table) { table[T_DATE] = scan_date; }

}  // namespace zel::lexer
