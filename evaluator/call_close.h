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
  ZEL_ASSERT(stack::record.ctop > stack::record.cbottom);
  const stack::Frame* f = --stack::record.ctop;
  // the result is the frame's arguments[0] and the function cell lies below it: a pushed result
  // takes that cell's place, else it goes to the caller's arguments[0]; the top is the result's
  // place either way
  Cell* const result = stack::record.arguments;
  Cell* const caller = arena::as<Cell>(f->saved_base);
  stack::record.arguments = caller;
  if (push) result[-1] = *result;
  else *caller = *result;
  stack::record.top = result;
}

// What delivering a value does while no trace run is active: pushed as a new value, or into the
// caller's arguments[0] with the top just above it.
[[gnu::always_inline]] inline void deliver_untraced(const Cell* value, bool push) {
  if (push) stack::push(value);
  else stack::set_last_keep(value);
}

}  // namespace zel::interpreter
