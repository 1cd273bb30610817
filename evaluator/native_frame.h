// The frame a planned call opens for a native it calls straight (a loop or case on literal
// blocks, if, either, unless), as the general call opens it: the function cell pushed first
// (the stack roots the function for its errors), then the frame named by a copy of the calling
// word, rooted for the frame's life, above it; the arguments are pushed next. The native runs
// in it with an exit thrown across C++ turned pending again; the frame then closes onto the
// result, unless an exit is pending, which leaves the frames to its walk.
#pragma once
#include "evaluator/call_close.h"
#include "evaluator/interpreter.h"
#include "evaluator/literal_blocks.h"
#include "runtime/cell.h"
#include "runtime/roots.h"
#include "runtime/stack.h"

namespace zel::interpreter {

class PlannedNativeFrame {
 public:
  // Opens the frame of the native `callee` called by the word `name`.
  PlannedNativeFrame(const Cell& callee, const Cell& name) : name_(name), name_root_(name_) {
    stack::push(&callee);
    stack::mark_interp_native(&name_);
  }
  PlannedNativeFrame(const PlannedNativeFrame&) = delete;
  PlannedNativeFrame& operator=(const PlannedNativeFrame&) = delete;

  // The function cell, just below the frame's arguments (read while the frame is the current
  // one), and the frame's name.
  static Cell* function() { return stack::arguments() - 1; }
  const Cell* name() const { return &name_; }

  // Runs the native's `body` with its arguments pushed, then closes the frame onto its result
  // (see close_planned_call) unless an exit is pending.
  template <class Body>
  void run(Body&& body, bool push) {
    run_catching_exits(static_cast<Body&&>(body));
    if (!exiting()) close_planned_call(push);
  }

 private:
  Cell name_;
  CellRoot name_root_;
};

}  // namespace zel::interpreter
