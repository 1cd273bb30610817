// date!: a calendar date with an optional time of day and zone (15-Jan-2021,
// 15-Jan-2021/10:30:00+01:00). The cell holds the calendar engine's packed word in payload word
// 1 and the float64 time (UTC seconds from the local midnight, 0.0 without time) in words 2-3;
// all calendar arithmetic is the engine's (datatypes/calendar.h).
//
// Fields, by index: 1 date, 2 year, 3 month, 4 day, 5 zone, 6 time, 7 hour, 8 minute, 9 second,
// 10 weekday, 11 yearday (also `julian`), 12 timezone, 13 week, 14 isoweek. Hours, minutes and
// seconds are those of the local time, read and written with the same decomposition. Dates
// compare by instant, so one moment written in two zones is one value for equality and order.
#pragma once
#include "datatypes/action_types.h"
#include "datatypes/calendar.h"

namespace zel::date {

inline constexpr i32 kFieldCount = 14;

// A date! cell from its packed word and time, appended to a block (the Zelbin decoders) or
// pushed on the evaluation stack.
Cell* make_in(Cell* block, u32 packed, u32 time_high, u32 time_low);
Cell* push(u32 packed, double time);

// Pushes the value of field `index` (1-14) on the evaluation stack.
Cell* get_field(const Cell* date, i32 index);
// 1-14 for a field word (after alias resolution); an unknown word raises script `cannot-use`
// (word, value) when `value` is a date!, else answers -1.
i32 get_field_index(const Cell* word, const Cell* value);
// A date from a block [d m y], [y m d], with an optional time (a time! or h m s) and zone
// (a time!, or hours and minutes); `unchecked` lets fields roll over (to) instead of refusing
// them (make).
Cell* create(Cell* result, Cell* spec, bool unchecked);
[[noreturn]] void throw_error(const Cell* value);
// A Status of the engine turned into its language error (nothing for ok).
void check(Status status);

// The set operation `difference` of two dates: `a` becomes the time! from `b` to `a`.
Cell* difference(Cell* a, const Cell* b);

// The add (op 0) or subtract (op 1) action for the date in the first argument cell.
Cell* do_math(int op);

// The month names the date text takes its three letters from: a block of strings, or null
// (from the source, or for want of one) before the locale exists, when the standard English
// names are used. Set by the start-up of `system/locale`.
using MonthsSource = const Cell* (*)();
inline MonthsSource months_source = nullptr;

// The current date and time from the OS clock, in UTC or in the local zone; whole seconds
// unless `precise`.
void make_now(Cell& cell, bool utc, bool precise);

// Actions reached directly.
i32 form(Cell* value, Cell* out, Cell* part, i32 budget);
i32 compare(Cell* value1, Cell* value2, i32 op);
Cell* eval_path(Cell* parent, Cell* element, Cell* value, const EvalPathArgs& args);
Cell* pick(Cell* value, i32 index, Cell* index_cell);

void init();

}  // namespace zel::date
