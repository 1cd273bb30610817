// date!: make and to (blocks, epoch seconds), arithmetic, comparison by instant, random, the
// date of the OS clock, and the registration.
#include "datatypes/date.h"

#include <cmath>

#include "datatypes/block.h"
#include "datatypes/float.h"
#include "datatypes/names.h"
#include "datatypes/registry.h"
#include "datatypes/time.h"
#include "platform/clock.h"
#include "runtime/fire.h"
#include "runtime/stack.h"
#include "services/random.h"

namespace zel::date {

// Fires bad-to-arg naming date! and a copy of the refused value.
void throw_error(const Cell* value) {
  const Cell t = datatype::value(TYPE_DATE);
  const Cell v = *value;
  fire(ErrorCategory::script, script_error::bad_to_arg, &t, &v);
}

// Maps each failing Status to type-limit, naming the datatype whose limit was broken: date! for
// the date range, integer! for epoch seconds, and time! for a zone.
void check(Status status) {
  switch (status) {
    case Status::ok: return;
    case Status::out_of_range: {
      const Cell t = datatype::value(TYPE_DATE);
      fire(ErrorCategory::script, script_error::type_limit, &t);
    }
    case Status::epoch_range: {
      const Cell t = datatype::value(TYPE_INTEGER);
      fire(ErrorCategory::script, script_error::type_limit, &t);
    }
    case Status::bad_zone: {
      const Cell t = datatype::value(TYPE_TIME);
      fire(ErrorCategory::script, script_error::type_limit, &t);
    }
  }
}

namespace {

Cell* arg(i32 i) { return stack::argument(i); }

// not-related with the action's word and date!, for an action the operands cannot take.
[[noreturn]] void not_related(const char* action) {
  const Cell word = names::word(action);
  const Cell t = datatype::value(TYPE_DATE);
  fire(ErrorCategory::script, script_error::not_related, &word, &t);
}

// What a block spec gives, read by the state machine of `read_spec`.
struct Spec {
  // The first three integers in order. create takes them as day, month and year, swapping a and c
  // for a year-first spec.
  i32 a = 0, b = 0, c = 0;
  i32 count = 0;
  bool time_value = false;     // the time came as a time!
  double time = 0;
  i32 hour = 0, minute = 0;
  double second = 0;
  bool zone_value = false;     // the zone came as a time!
  double zone_time = 0;
  i32 zone_hours = 0, zone_minutes = 0;
};

i32 int_of(const Cell* c) { return static_cast<i32>(c->data2); }

// Reads the values of the block; false when a value is not accepted where it stands.
bool read_spec(Cell* block, Spec& s) {
  const i32 n = block::length_from_head(block);
  const Cell* v = block::head_cell(block);
  // Fewer than three values cannot give day, month and year.
  if (n < 3) return false;
  i32 state = 0;
  for (i32 i = 0; i < n; ++i) {
    const u32 t = type_of(v + i);
    const bool integer = t == TYPE_INTEGER;
    switch (state) {
      // States 0-2 take the three date integers.
      case 0: case 1: case 2:
        if (!integer) return false;
        (state == 0 ? s.a : state == 1 ? s.b : s.c) = int_of(v + i);
        ++state;
        break;
      // After the date, either a time! (state 4) or an hour integer starting hour, minute and
      // second (state 8).
      case 3:
        if (integer) { s.hour = int_of(v + i); state = 8; }
        else if (t == TYPE_TIME) { s.time_value = true; s.time = float_::get(v + i); state = 4; }
        else return false;
        break;
      // The zone: a time! ends the spec in state 5 or 11, and an integer hour goes on to zone
      // minutes.
      case 4: case 10:
        if (integer) { s.zone_hours = int_of(v + i); state += 2; }
        else if (t == TYPE_TIME) { s.zone_value = true; s.zone_time = float_::get(v + i); ++state; }
        else return false;
        break;
      // Zone minutes, ending in state 7 or 13.
      case 6: case 12:
        if (!integer) return false;
        s.zone_minutes = int_of(v + i);
        ++state;
        break;
      case 8:
        if (!integer) return false;
        s.minute = int_of(v + i);
        state = 9;
        break;
      case 9:
        if (integer) s.second = int_of(v + i);
        else if (t == TYPE_FLOAT) s.second = float_::get(v + i);
        else return false;
        state = 10;
        break;
      // Any value after a final state is refused. For example, [1 2 2000 10 30 0 -5 30] passes
      // states 0, 1, 2, 3, 8, 9, 10, 12 and ends in 13.
      default:
        return false;
    }
  }
  s.count = n;
  return true;
}

// A negative zone hour gives the sign to the zone minutes as well.
bool zone_of_spec(const Spec& s, u32& zone) {
  if (s.zone_value) return zone_from_seconds(s.zone_time, zone) == Status::ok;
  return make_zone(s.zone_hours < 0, s.zone_hours, s.zone_minutes, zone) == Status::ok;
}

// The checks of make: no field rolled over, and the time is a clock time of the day.
bool fields_hold_q(const Spec& s, const Date& built, double time) {
  if (year_of(built.packed) != s.c || month_of(built.packed) != s.b ||
      day_of(built.packed) != s.a) {
    return false;
  }
  // A date without time has nothing more to check.
  if (s.count == 3) return true;
  // A time of zero is accepted only from a time! or from zero hour and minute fields.
  if (time == 0) return s.time_value || (s.hour == 0 && s.minute == 0);
  const i32 hours = time::get_hours(time);
  const i32 minutes = s.time_value ? time::get_minutes(time) : s.minute;
  // The hour must be a clock hour, and the minutes must survive normalization unchanged.
  return hours >= 0 && hours <= 23 && minutes == time::get_minutes(built.time);
}

Cell* make(Cell* result, Cell* spec, i32) {
  switch (type_of(spec)) {
    // make of a date answers the spec itself.
    case TYPE_DATE: return spec;
    case TYPE_BLOCK: case TYPE_PAREN: case TYPE_HASH: return create(result, spec, false);
    default: throw_error(spec);
  }
}

Cell* to(Cell* result, Cell* spec, i32) {
  switch (type_of(spec)) {
    case TYPE_DATE: return spec;
    case TYPE_INTEGER: {
      // An integer counts seconds from the Unix epoch day at zone 0, with the time kept.
      Date d{days_to_date(kUnixEpochDay, 0, true), 0};
      check(normalize(d, static_cast<double>(int_of(spec)), false));
      write(*result, d);
      result->header = TYPE_DATE;
      return result;
    }
    case TYPE_BLOCK: case TYPE_PAREN: case TYPE_HASH: return create(result, spec, true);
    default: throw_error(spec);
  }
}

Cell* random(Cell* value, const RandomArgs& args) {
  Date d = read(*value);
  if (args.seed) {
    // The seed adds the time, reduced modulo 2^31 and truncated, to the packed date; a non-finite
    // time adds 0.
    const double t = std::isfinite(d.time) ? std::trunc(std::fmod(d.time, 2147483648.0)) : 0;
    random::seed(d.packed + static_cast<u32>(static_cast<i32>(t)));
    return cell::set_type(value, TYPE_UNSET);
  }
  // The random integer less one becomes the new day count; the bound is the date's own day count.
  const std::optional<i32> r = random::int_(args.secure, date_to_days(d.packed));
  if (!r) fire(ErrorCategory::internal, internal_error::feature_na);
  const bool timed = has_time_q(d.packed);
  // A timed date also gets random zone bits.
  const u32 zone = timed ? static_cast<u32>(random::next()) & kZoneMask : 0;
  const i64 days = static_cast<i64>(*r) - 1;
  if (!days_fit_q(days)) check(Status::out_of_range);
  d.packed = days_to_date(days, zone, timed);
  if (timed) {
    // The random value is floored and scaled by 1/3600 of a day, so times fall on steps of a
    // 3600th of a day.
    const double x = float_::random_value(3600.0, args.secure);
    check(normalize(d, std::floor(x) / 3600.0 * kSecondsPerDay, true));
  }
  write(*value, d);
  return value;
}

// The instant of `a` counted from `b`'s day, and `b`'s time: equal moments give near-equal
// numbers whatever the zones.
i32 compare_instants(const Date& a, const Date& b) {
  // Both instants are measured from b's day, so one moment in two zones gives near-equal numbers.
  const double days = static_cast<double>(date_to_days(a.packed)) - date_to_days(b.packed);
  const double ta = days * kSecondsPerDay + a.time;
  if (float_::almost_equal(ta, b.time)) return 0;
  return ta < b.time ? -1 : 1;
}

// mold writes the same text as form, passing the /part limit.
i32 mold(Cell* value, Cell* out, const MoldArgs& args, i32 budget, i32) {
  return form(value, out, args.part, budget);
}

// Op 0 adds and op 1 subtracts; do_math turns it into the sign applied to the right operand.
Cell* add() { return do_math(0); }
Cell* subtract() { return do_math(1); }

}  // namespace

Cell* make_in(Cell* block, u32 packed, u32 time_high, u32 time_low) {
  Cell* c = block::alloc_tail(block);
  *c = Cell{TYPE_DATE, packed, time_low, time_high};
  return c;
}

Cell* push(u32 packed, double time) {
  Cell c{TYPE_DATE, 0, 0, 0};
  write(c, Date{packed, time});
  return stack::push(&c);
}

Cell* create(Cell* result, Cell* spec, bool unchecked) {
  Spec s;
  if (!read_spec(spec, s)) throw_error(spec);
  // A year-first spec is read day-first: [2000 2 1] becomes day 1, month 2, year 2000.
  if (s.a >= 100 && s.a > s.c) std::swap(s.a, s.c);
  u32 zone = 0;
  if (!zone_of_spec(s, zone)) throw_error(spec);
  double time = s.time;
  // Time from fields: 10, 30 and 15.5 give 37815.5 seconds.
  if (!s.time_value) time = s.hour * 3600.0 + s.minute * 60.0 + s.second;
  const i64 days = days_from_fields(s.c, s.b, s.a);
  if (!days_fit_q(days)) throw_error(spec);
  // Built at zone 0 and marked timed only when more than three values came. The zone is inserted
  // after the field check and normalized again.
  Date d{days_to_date(days, 0, s.count > 3), 0};
  check(normalize(d, time, false));
  // The check is skipped for `to`, which passes unchecked as true, so rolled-over fields are kept.
  if (!unchecked && !fields_hold_q(s, d, time)) throw_error(spec);
  d.packed = (d.packed & ~kZoneMask) | zone;
  check(normalize(d, d.time, true));
  write(*result, d);
  result->header = TYPE_DATE;
  return result;
}

Cell* difference(Cell* a, const Cell* b) {
  const double seconds = difference(read(*a), read(*b));
  a->data1 = 0;
  return time::make_at(seconds, a);
}

Cell* do_math(int op) {
  Cell* left = arg(0);
  Cell* right = arg(1);
  Date d = read(*left);
  // The right operand's days or seconds are added for op 0 and subtracted otherwise.
  const double sign = op == 0 ? 1.0 : -1.0;
  switch (type_of(right)) {
    case TYPE_INTEGER:
      check(add_days(d, static_cast<i64>(sign) * int_of(right)));
      break;
    case TYPE_TIME:
      check(add_seconds(d, sign * float_::get(right)));
      break;
    case TYPE_DATE:
      // Only subtraction takes two dates, answering the integer count of days between them.
      if (op == 0) not_related("add");
      *left = Cell{TYPE_INTEGER, 0, static_cast<u32>(subtract_dates(d, read(*right))), 0};
      return left;
    default: {
      const Cell t = datatype::value(type_of(right));
      fire(ErrorCategory::script, script_error::invalid_type, &t);
    }
  }
  write(*left, d);
  return left;
}

i32 compare(Cell* value1, Cell* value2, i32 op) {
  if (type_of(value2) != TYPE_DATE) return -2;
  const Date a = read(*value1);
  const Date b = read(*value2);
  // Op 9 is strict: packed dates equal apart from the time flag and zone bits, and both time
  // payloads equal.
  if (op == 9) {
    const u32 key = ~(kHasTime | kZoneMask);
    return (a.packed & key) == (b.packed & key) && value1->data2 == value2->data2 &&
                   value1->data3 == value2->data3
               ? 0
               : 1;
  }
  const i32 order = compare_instants(a, b);
  // These ops test equality only, so any order becomes 0 or 1.
  if (op == 0 || op == 1 || op == 2 || op == 12) return order == 0 ? 0 : 1;
  return order;
}

void make_now(Cell& cell, bool utc, bool precise) {
  const u32 packed = static_cast<u32>(platform::get_date(utc)) | kHasTime;
  const double utc_time = platform::get_time(0, precise);
  const u32 zone = zone_of(packed);
  // Local time is wrapped into one day; the added day keeps fmod's argument non-negative for
  // negative zones. The stored time then takes the zone off again.
  const double local = std::fmod(utc_time + zone_seconds(zone) + kSecondsPerDay, kSecondsPerDay);
  write(cell, Date{packed, local - zone_seconds(zone)});
}

// date! has no parent type, so every slot it fills is its own.
void init() {
  datatype::register_(
      TYPE_DATE, 0, "date!",
      datatype::entries({{Slot::make, &make}, {Slot::random, &random}, {Slot::to, &to},
                         {Slot::form, &form}, {Slot::mold, &mold},
                         {Slot::eval_path, &eval_path}, {Slot::compare, &compare},
                         {Slot::add, &add}, {Slot::subtract, &subtract}, {Slot::pick, &pick}},
                        datatype::absent));
}

}  // namespace zel::date
