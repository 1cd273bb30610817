// What the series-editing actions share: the error ids they raise that the shared id list does
// not hold yet, the raisers for their refinement errors, and the one place where a change of a
// series is reported to the object that owns it.
//
// Owner reports: every action that modifies a series calls `owner::check` once before the change
// (with the action's event) and once after it (with the past-tense event). The ownership table
// is another module's; it installs its checker with `owner::set_checker`. Until one is installed,
// or when the buffer does not carry the owned flag, a report costs one flag test.
#pragma once
#include "runtime/cell.h"

namespace zel::series_errors {
// Catalog positions not in runtime/fire.h yet.
inline constexpr int bad_refines_id = 27;  // script
inline constexpr int move_bad = 60;     // script
inline constexpr int too_long = 61;     // script
inline constexpr int no_cycle = 9;      // internal
inline constexpr int no_connect = 6;    // access

[[noreturn]] void invalid_refine_arg(const char* refinement, const Cell* value);
[[noreturn]] void out_of_range(const Cell* value);
[[noreturn]] void out_of_range(i32 value);
[[noreturn]] void bad_refines();
[[noreturn]] void invalid_arg(const Cell* value);
[[noreturn]] void no_memory();
[[noreturn]] void not_done();
}  // namespace zel::series_errors

namespace zel::owner {

enum class Event : u8 {
  clear, cleared, remove, removed, reverse, reversed, random, randomized, take, taken,
  move, moved, insert, inserted, append, appended, change, changed, swap, swaped, trim,
  trimmed, sort, sorted, put, put_ed, uppercase, lowercase
};

// The checker: the series, the event, the new value (none when the event has none), the index
// and the part.
using Checker = void (*)(Cell* series, Event event, const Cell* value, i32 index, i32 part);
void set_checker(Checker checker);

// Reports one event of a change of `series` to its owner, if it has one.
void check(Cell* series, Event event, const Cell* value, i32 index, i32 part);

}  // namespace zel::owner

namespace zel::series_compare {

// The generic comparison for searching and sorting: the compare action of the first value's
// type; a type that has none (yet) compares two of its values by their payload words, and
// answers -2 against any other type.
i32 values(Cell* value1, Cell* value2, i32 op);

}  // namespace zel::series_compare
