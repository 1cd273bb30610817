// The end of a call a planned block made by a word: once the native ran or the body returned
// without a pending exit, its frame closes onto the result (pushed as a new value, or into the
// caller's arguments[0]), the tracer hears the return, and the function cell pushed below the
// frame goes.
#pragma once
#include "evaluator/trace_events.h"
#include "runtime/cell.h"
#include "runtime/stack.h"

namespace zel::interpreter {

// `ref`: the call cell the return event reports.
inline void close_planned_call(bool push, const Cell* ref) {
  if (push) stack::unwind();
  else stack::unwind_last();
  if (trace::tracing_q()) {
    trace::fire_event(trace::RETURN, nullptr, -1, ref,
                      push ? stack::get_top() : stack::arguments());
  }
  // the result is the top cell and the function cell lies below it: a pushed result takes that
  // cell's place, else the caller's arguments[0] already holds it
  Cell* const result = stack::record.top - 1;
  if (push) result[-1] = *result;
  stack::record.top = result;
}

}  // namespace zel::interpreter
