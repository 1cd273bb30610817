// The timers behind a face's `rate`: each sends `time` to its widget every interval, advanced
// by the measured frame. A timer fires at most once per frame (the excess over the interval is
// dropped), so an interval shorter than the frame fires once per frame.
//
// Invariants: a timer never fires for a widget that was freed, even when an earlier callback of
// the same tick freed it: removals during a tick only mark records, which are dropped after it.
#pragma once
#include <functional>
#include <vector>

#include "runtime/cell.h"

namespace zel::gui {

// The interval in ms of a face's `rate`: 1000 / n for an integer n > 0, the milliseconds of a
// time above zero (truncated), -1 for none (no timer). Any other value raises
// `invalid-facet-type` with the value.
i32 rate_interval(const Cell& rate);

class WidgetTimers {
 public:
  void add(u32 widget, i32 interval_ms);
  // Removes the widget's most recently added timer.
  void kill(u32 widget);
  // Removes every timer aimed at the widget (it is being freed).
  void kill_all(u32 widget);
  // Advances every timer by ms; `fire` gets the widget of each timer due.
  void tick(i32 ms, const std::function<void(u32 widget)>& fire);
  std::size_t size() const { return timers_.size(); }
  void clear() { timers_.clear(); }

 private:
  struct Timer {
    u32 widget = 0;  // 0: removed during a tick
    i32 elapsed = 0;
    i32 interval = 0;
  };
  void drop_removed();
  std::vector<Timer> timers_;
  bool ticking_ = false;
};

}  // namespace zel::gui
