// The owner report hook of the series actions.
#include "datatypes/series_owner.h"

#include "datatypes/constants.h"
#include "runtime/memory.h"

namespace zel::owner {

namespace {
// The one checker that every report calls; it stays null until set_checker installs one.
Checker installed = nullptr;
}  // namespace

// kNames must follow Event's order; the static_assert checks its count against the last event,
// poked.
const char* event_name(Event event) {
  // In the order of Event.
  static constexpr const char* kNames[] = {
      "clear", "cleared", "remove", "removed", "reverse", "reversed", "random",
      "randomized", "take", "taken", "move", "moved", "insert", "inserted", "append",
      "appended", "change", "changed", "swap", "swaped", "trim", "trimmed", "sort",
      "sorted", "put", "put-ed", "uppercase", "lowercase", "poke", "poked"};
  static_assert(sizeof kNames / sizeof kNames[0] == static_cast<size_t>(Event::poked) + 1);
  return kNames[static_cast<u8>(event)];
}

void set_checker(Checker checker) { installed = checker; }

bool check(Cell* series, Event event, const Cell* value, i32 index, i32 part) {
  // No report without a checker, without a buffer (data2 of 0) or without the owned flag. A null
  // value reaches the handler as none.
  if (installed == nullptr || series->data2 == 0) return false;
  if ((memory::series_of(series->data2)->flags & series_flag::owned) == 0) return false;
  installed(series, event, value ? value : &constants::none_value, index, part);
  return true;
}

}  // namespace zel::owner
