// The end of a call a planned block made by a word: once the native ran or the body returned
// without a pending exit, its frame closes onto the result (pushed as a new value, or into the
// caller's arguments[0]) and the function cell pushed below the frame goes; and the delivery
// of a value a planned run answers without a call. A planned run starts only while no trace run
// is active and a trace run ends where it starts, so no trace run is active here either: there
// is no return or value event to send.
#pragma once
#include "runtime/cell.h"
#include "runtime/stack.h"

namespace zel::interpreter {

inline void close_planned_call(bool push) {
  if (push) stack::unwind();
  else stack::unwind_last();
  // the result is the top cell and the function cell lies below it: a pushed result takes that
  // cell's place, else the caller's arguments[0] already holds it
  Cell* const result = stack::record.top - 1;
  if (push) result[-1] = *result;
  stack::record.top = result;
}

// What delivering a value does while no trace run is active: pushed as a new value, or into the
// caller's arguments[0] with the top just above it.
[[gnu::always_inline]] inline void deliver_untraced(const Cell* value, bool push) {
  if (push) stack::push(value);
  else stack::set_last_keep(value);
}

}  // namespace zel::interpreter
