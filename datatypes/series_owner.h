// The one place where a change of a series is reported to the object that owns it.
//
// Every action that modifies a series calls `owner::check` once before the change (with the
// action's event) and once after it (with the past-tense event). The ownership table is another
// module's; it installs its checker with `owner::set_checker`, turning `event_name` into the
// action word it passes on. Until one is installed, or when
// the buffer does not carry the owned flag, a report costs one flag test.
#pragma once
#include "runtime/cell.h"

namespace zel::owner {

enum class Event : u8 {
  clear, cleared, remove, removed, reverse, reversed, random, randomized, take, taken,
  move, moved, insert, inserted, append, appended, change, changed, swap, swaped, trim,
  trimmed, sort, sorted, put, put_ed, uppercase, lowercase, poke, poked
};

// The checker: the series, the event, the new value (none when the event has none), the index
// and the part.
using Checker = void (*)(Cell* series, Event event, const Cell* value, i32 index, i32 part);
void set_checker(Checker checker);

// The action word of an event as the owner's change handler receives it ("insert", "inserted",
// "swaped", "put-ed" ...).
const char* event_name(Event event);

// Reports one event of a change of `series` to its owner, if it has one. Answers whether the
// owner's handler ran: it may have changed the series (or the value) itself, so an action that
// reports before its change reads every count and position again when this is true.
bool check(Cell* series, Event event, const Cell* value, i32 index, i32 part);

}  // namespace zel::owner
