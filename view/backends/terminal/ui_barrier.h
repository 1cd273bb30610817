// The barrier around the text UI's calls into script code: a try/all frame at which errors,
// break, return, throw and halt raised inside stop; whatever stopped there is dropped without a
// message and the stack is back as it was before the call. `quit` passes through.
#pragma once
#include "datatypes/word.h"
#include "runtime/fire.h"
#include "runtime/stack.h"

namespace zel::gui {

// Runs body behind the barrier; answers false when a failure stopped at it.
template <typename Body>
bool behind_barrier(Body&& body) {
  Cell* const top = stack::record.top;
  Cell* const arguments = stack::record.arguments;
  stack::Frame* const ctop = stack::record.ctop;
  const Cell name = word::load("text-ui");
  stack::mark_try_all(&name);
  bool ok = true;
  try {
    body();
  } catch (const FiredError&) {
    stack::unwind_error();
    ok = false;
  }
  stack::set_pending(0);
  stack::record.ctop = ctop;
  stack::record.arguments = arguments;
  stack::record.top = top;
  return ok;
}

}  // namespace zel::gui
