// time!: a signed duration or time of day in float64 seconds, written h:mm:ss with optional
// fractional seconds (1:30:45.5). A child of float!: same layout (type 43, the float64 in payload
// words 2-3, low word first), arithmetic through the float math entry. No upper bound and no
// wrap at 24 hours.
//
// Fields: 1 `hour` (integer!, rounded toward zero, so -1:30 has hour -1), 2 `minute` (integer!,
// 0-59, never negative), 3 `second` (float!, negative for a negative time). Setting a field
// uses the same decomposition, so writing back a value read changes nothing.
#pragma once
#include "datatypes/action_types.h"
#include "datatypes/calendar.h"

namespace zel::time {

inline constexpr double kSecondsPerHour = 3600.0;
inline constexpr double kSecondsPerMinute = 60.0;
inline constexpr double kSmallestSecond = 1e-6;

Cell* make_at(double seconds, Cell* cell);
Cell* make_in(Cell* block, u32 high, u32 low);
Cell* push(double seconds);

i32 get_hours(double seconds);
i32 get_minutes(double seconds);

// Appends the h:mm:ss text to the string; answers the budget less the characters written.
i32 form_hms(double seconds, Cell* out, i32 budget);
// The same text of a clock already split (the date writer's local time).
i32 form_clock(const date::Clock& clock, Cell* out, i32 budget);

// 1-3 for the field words (any case); -1 for another word when `value` is not a time!, and
// script `cannot-use` (word, value) when it is.
i32 field_index(const Cell* word, const Cell* value);
Cell* pick_field(const Cell* value, i32 n);
// The time with field n (1-3) replaced by `value`: an integer! for hour and minute, an integer!
// or float! for second, else script `invalid-arg` with the value.
double set_field(double seconds, i32 n, const Cell* value);

// The field actions: paths (t/hour, t/2, t/minute: 5) and pick.
Cell* eval_path(Cell* parent, Cell* element, Cell* value, const EvalPathArgs& args);
Cell* pick(Cell* value, i32 index, Cell* index_cell);

[[noreturn]] void error_bad_to(const Cell* value);

void init();

}  // namespace zel::time
