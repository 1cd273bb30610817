// Entering and leaving a function body in its frame, as every body run does it: the function's
// context takes its values from the frame's arguments for the run and gets back the values it
// had in every outcome, the frame is marked as a function body while it runs, and the exit the
// body leaves pending is consumed when it is the body's own (return, exit). The function cell
// is a rooted cell, so its context node is read from it at both ends.
#pragma once
#include "evaluator/word_access.h"
#include "runtime/cell.h"
#include "runtime/stack.h"

namespace zel::interpreter {

// The function header's `trace` and `no-trace` attributes.
inline constexpr u32 kTraceFlag = 0x400;
inline constexpr u32 kNoTraceFlag = 0x200;

// Restores a function context's values pointer in every outcome, for a body run while no trace
// run is active and with no `trace` or `no-trace` attribute.
class UntracedBodyGuard {
 public:
  explicit UntracedBodyGuard(const Cell* fn) : fn_(fn), saved_(context_cell(fn->data1)->data2) {}
  ~UntracedBodyGuard() { context_cell(fn_->data1)->data2 = saved_; }
  UntracedBodyGuard(const UntracedBodyGuard&) = delete;
  UntracedBodyGuard& operator=(const UntracedBodyGuard&) = delete;

 private:
  const Cell* fn_;
  u32 saved_;
};

// The pending exit a body left: a return or exit is consumed here, and the frame stops being a
// function body unless a break, continue or throw goes on through it.
[[gnu::always_inline]] inline void end_body(u32 code) {
  if (code == stack::kReturn || code == stack::kExit) stack::set_pending(0);
  if (code == 0 || code == stack::kReturn || code == stack::kExit) stack::set_in_func(false);
}

// The function's body run in its frame: its context takes its values from the frame's arguments.
[[gnu::always_inline]] inline void start_body(const Cell* fn) {
  // the context finds its values by 1-based value-stack slot number, never by address
  context_cell(fn->data1)->data2 = static_cast<u32>(stack::arguments() - stack::record.bottom) + 1;
  stack::set_in_func(true);
}

}  // namespace zel::interpreter
