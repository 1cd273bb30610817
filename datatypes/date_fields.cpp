// date! fields: get and set by word or index, through paths and pick. Getters read the local
// date and clock; setters write the local fields back through day numbers and the time!
// decomposition, so writing back a value read changes nothing.
#include <cmath>

#include "datatypes/constants.h"
#include "datatypes/date.h"
#include "datatypes/float.h"
#include "datatypes/integer.h"
#include "datatypes/time.h"
#include "runtime/fire.h"
#include "runtime/stack.h"
#include "runtime/symbols.h"
#include "runtime/well_known_words.h"

namespace zel::date {

namespace {

using words::Symbol;

// Field numbers start at 1, so they match the indices that paths, pick and get_field take. ISOWEEK
// (14) is the value each switch reaches through its default branch.
enum Field : i32 {
  DATE = 1, YEAR, MONTH, DAY, ZONE, TIME, HOUR, MINUTE, SECOND, WEEKDAY, YEARDAY, TIMEZONE,
  WEEK, ISOWEEK
};

struct FieldWord {
  Symbol symbol;
  Field field;
};

// get_field_index searches this table in order. Both julian and yearday map to YEARDAY, so the 15
// entries cover 14 fields.
constexpr FieldWord kFieldWords[] = {
    {Symbol::date, DATE},         {Symbol::year, YEAR},         {Symbol::month, MONTH},
    {Symbol::day, DAY},           {Symbol::zone, ZONE},         {Symbol::time, TIME},
    {Symbol::hour, HOUR},         {Symbol::minute, MINUTE},     {Symbol::second, SECOND},
    {Symbol::weekday, WEEKDAY},   {Symbol::yearday, YEARDAY},   {Symbol::julian, YEARDAY},
    {Symbol::timezone, TIMEZONE}, {Symbol::week, WEEK},         {Symbol::isoweek, ISOWEEK}};

// A path or pick may name a field as a word, lit-word, get-word or set-word.
bool word_q(const Cell* c) {
  const u32 t = type_of(c);
  return t == TYPE_WORD || t == TYPE_LIT_WORD || t == TYPE_GET_WORD || t == TYPE_SET_WORD;
}

// The stored time is UTC seconds from local midnight. Converting it with the date's own zone gives
// the clock the getters read and the ZONE, HOUR, MINUTE and SECOND setters start from.
double local_time(const Date& d) { return to_local_time(d.time, zone_of(d.packed)); }

[[noreturn]] void invalid_arg(const Cell* value) {
  const Cell v = *value;
  fire(ErrorCategory::script, script_error::invalid_arg, &v);
}

// Only integer! is accepted: any other value, a float included, raises invalid-arg.
i32 integer_arg(const Cell* value) {
  if (type_of(value) != TYPE_INTEGER) invalid_arg(value);
  return integer::get(value);
}

// The zone and the time flag are kept. An out-of-range day number raises through check before
// days_to_date sees it.
void move_to(Date& d, i64 days) {
  if (!days_fit_q(days)) check(Status::out_of_range);
  d.packed = days_to_date(days, zone_of(d.packed), has_time_q(d.packed));
}

// The zone field of a path value: integer hours (remainder of 16, sign kept) or a time!
// (modulo 16 hours, minutes cut to quarter hours).
u32 zone_arg(const Cell* value) {
  u32 zone = 0;
  Status s = Status::ok;
  if (type_of(value) == TYPE_INTEGER) {
    // C++ `%` keeps the sign: 20 gives 4 and -17 gives -1.
    const i32 hours = integer::get(value) % 16;
    s = make_zone(hours < 0, hours, 0, zone);
  } else if (type_of(value) == TYPE_TIME) {
    // fmod also keeps the sign: a time of 17:30 (63000 s) gives 1:30 (5400 s). Any failing status
    // from the engine becomes invalid-arg.
    s = zone_from_seconds(std::fmod(float_::get(value), 16 * 3600.0), zone);
  } else {
    invalid_arg(value);
  }
  if (s != Status::ok) invalid_arg(value);
  return zone;
}

// Only the zone bits are replaced, and the time flag is always set, so giving a zone to a plain
// date makes it a timed one. The time is left as it is, and each caller normalizes afterwards.
Date with_zone(const Date& d, u32 zone) {
  return Date{(d.packed & ~kZoneMask) | zone | kHasTime, d.time};
}

// The Sunday that starts Sunday-based week n of the date's year (1 January for n <= 1).
i64 week_day(const Date& d, i32 n) {
  const i64 first = year_first_day(d.packed);
  if (n <= 1) return first;
  // The double modulo keeps the offset in 0-6 even for negative day numbers.
  const i64 after_sunday = ((first + 3) % 7 + 7) % 7;
  // For example, with an offset of 2, week 2 starts 5 days after 1 January and week 3 starts 12
  // days after it.
  return first + (7 - after_sunday) + (static_cast<i64>(n) - 2) * 7;
}

// y, m and day are read before the switch, so a YEAR, MONTH or DAY write changes one field and
// rebuilds the day number from the other two.
void set_date_field(Date& d, i32 field, const Cell* value) {
  const i32 y = year_of(d.packed);
  const i32 m = month_of(d.packed);
  const i32 day = day_of(d.packed);
  switch (field) {
    case DATE: {
      if (type_of(value) != TYPE_DATE) invalid_arg(value);
      const u32 p = read(*value).packed;
      // A timed source sets only the calendar day; the target keeps its zone and time and gets the
      // time flag. An untimed source turns the whole target into a plain date.
      if (has_time_q(p)) {
        d.packed = pack(year_of(p), month_of(p), day_of(p), zone_of(d.packed), true);
      } else {
        d = Date{pack(year_of(p), month_of(p), day_of(p), 0, false), 0};
      }
      return;
    }
    case YEAR: return move_to(d, days_from_fields(integer_arg(value), m, day));
    case MONTH: return move_to(d, days_from_fields(y, integer_arg(value), day));
    case DAY: return move_to(d, days_from_fields(y, m, integer_arg(value)));
    // ZONE hands normalize the clock read under the old zone, flagged true. TIMEZONE hands it the
    // stored UTC time, flagged false.
    case ZONE: {
      const double local = local_time(d);
      d = with_zone(d, zone_arg(value));
      return check(normalize(d, local, true));
    }
    case TIMEZONE:
      d = with_zone(d, zone_arg(value));
      return check(normalize(d, d.time, false));
    case TIME:
      // none drops the time and the zone, leaving a plain date.
      if (type_of(value) == TYPE_NONE) {
        d = Date{d.packed & ~(kHasTime | kZoneMask), 0};
        return;
      }
      if (type_of(value) != TYPE_TIME) invalid_arg(value);
      d.packed |= kHasTime;
      return check(normalize(d, float_::get(value), true));
    // HOUR, MINUTE and SECOND are time! fields 1-3 (HOUR - HOUR + 1 = 1). Setting one of them on a
    // plain date turns its time on.
    case HOUR: case MINUTE: case SECOND: {
      const double local = time::set_field(local_time(d), field - HOUR + 1, value);
      d.packed |= kHasTime;
      return check(normalize(d, local, true));
    }
    case WEEKDAY: return check(set_weekday(d, integer_arg(value)));
    case YEARDAY: return check(set_yearday(d, integer_arg(value)));
    case WEEK: return move_to(d, week_day(d, integer_arg(value)));
    default: return check(set_week(d, integer_arg(value)));
  }
}

// The element must be an integer from 1 to 14 or a field word; anything else raises invalid-path.
// A null value makes get_field_index answer -1 for an unknown word instead of raising cannot-use.
i32 element_field(const Cell* element, const Cell* path) {
  if (type_of(element) == TYPE_INTEGER) {
    const i32 n = integer::get(element);
    if (n >= 1 && n <= kFieldCount) return n;
  } else if (word_q(element)) {
    const i32 n = get_field_index(element, nullptr);
    if (n > 0) return n;
  }
  const Cell p = path ? *path : constants::none_value;
  const Cell e = *element;
  fire(ErrorCategory::script, script_error::invalid_path, &p, &e);
}

}  // namespace

// Both sides go through symbol_table::resolve before they are compared. A table entry whose
// well-known symbol is 0 is skipped.
i32 get_field_index(const Cell* word, const Cell* value) {
  const i32 id = symbol_table::resolve(static_cast<i32>(word->data2));
  for (const FieldWord& f : kFieldWords) {
    const i32 s = words::symbol(f.symbol);
    if (s != 0 && symbol_table::resolve(s) == id) return f.field;
  }
  if (value != nullptr && type_of(value) == TYPE_DATE) {
    const Cell w = *word;
    const Cell v = *value;
    fire(ErrorCategory::script, script_error::cannot_use, &w, &v);
  }
  return -1;
}

// DATE answers a plain date with no zone or time. SECOND keeps the fraction: 37815.5 local seconds
// gives 15.5.
Cell* get_field(const Cell* date, i32 index) {
  const Date d = read(*date);
  const bool timed = has_time_q(d.packed);
  const double local = local_time(d);
  switch (index) {
    case DATE: {
      Cell c{TYPE_DATE, 0, 0, 0};
      write(c, Date{pack(year_of(d.packed), month_of(d.packed), day_of(d.packed), 0, false), 0});
      return stack::push(&c);
    }
    case YEAR: return integer::push(year_of(d.packed));
    case MONTH: return integer::push(month_of(d.packed));
    case DAY: return integer::push(day_of(d.packed));
    case ZONE: case TIMEZONE:
      if (!timed) return stack::push(&constants::none_value);
      return time::push(zone_seconds(zone_of(d.packed)));
    case TIME: return timed ? time::push(local) : stack::push(&constants::none_value);
    case HOUR: return integer::push(time::get_hours(local));
    case MINUTE: return integer::push(time::get_minutes(local));
    case SECOND: return float_::push(std::fmod(local, time::kSecondsPerMinute));
    case WEEKDAY: return integer::push(get_weekday(date_to_days(d.packed)));
    case YEARDAY: return integer::push(get_yearday(d.packed));
    case WEEK: return integer::push(get_week(d.packed));
    default: return integer::push(get_isoweek(d.packed));
  }
}

// With no value this is a read. Otherwise the setter works on a copy, and parent is written only
// after it returns, so a raised error leaves parent unchanged.
Cell* eval_path(Cell* parent, Cell* element, Cell* value, const EvalPathArgs& args) {
  const i32 field = element_field(element, args.path);
  if (value == nullptr) return get_field(parent, field);
  Date d = read(*parent);
  set_date_field(d, field, value);
  write(*parent, d);
  return value;
}

// A word index goes through get_field_index with the value, so an unknown word on a date raises
// cannot-use. Any number outside 1-14 raises out-of-range with the index cell.
Cell* pick(Cell* value, i32 index, Cell* index_cell) {
  i32 n = index;
  if (word_q(index_cell)) n = get_field_index(index_cell, value);
  if (n < 1 || n > kFieldCount) {
    const Cell i = *index_cell;
    fire(ErrorCategory::script, script_error::out_of_range, &i);
  }
  return get_field(value, n);
}

}  // namespace zel::date
