// Timers of widgets (widget_timers.h).
#include "view/backends/terminal/widget_timers.h"

#include <algorithm>

#include "datatypes/float.h"
#include "runtime/fire.h"

namespace zel::gui {

// For example, an integer 4 gives 250 ms and 3 gives 333. Any integer above 1000 gives 0, so that
// timer fires on every tick. A time of 0.25 s gives 250 ms. Zero, negative times, and times whose
// milliseconds would not fit an i32 fall through to the error.
i32 rate_interval(const Cell& rate) {
  switch (type_of(&rate)) {
    case TYPE_NONE:
      return -1;
    case TYPE_INTEGER:
      if (static_cast<i32>(rate.data2) > 0) return 1000 / static_cast<i32>(rate.data2);
      break;
    case TYPE_TIME: {
      const double seconds = float_::get(&rate);
      if (seconds > 0.0 && seconds * 1000.0 < 2147483647.0) {
        return static_cast<i32>(seconds * 1000.0);
      }
      break;
    }
    default:
      break;
  }
  fire(ErrorCategory::script, script_error::invalid_facet_type, &rate);
}

void WidgetTimers::add(u32 widget, i32 interval_ms) {
  timers_.push_back(Timer{widget, 0, interval_ms});
}

// Since add appends, the first match from the back is the most recent timer. During a tick it is
// only marked, so indices stay put.
void WidgetTimers::kill(u32 widget) {
  for (auto it = timers_.rbegin(); it != timers_.rend(); ++it) {
    if (it->widget == widget) {
      it->widget = 0;
      break;
    }
  }
  if (!ticking_) drop_removed();
}

void WidgetTimers::kill_all(u32 widget) {
  for (Timer& t : timers_) {
    if (t.widget == widget) t.widget = 0;
  }
  if (!ticking_) drop_removed();
}

// `count` is taken first, so timers added by a callback wait for the next tick. The reference is
// taken again on each pass because a callback's add may move the storage.
void WidgetTimers::tick(i32 ms, const std::function<void(u32 widget)>& fire) {
  // The outermost tick ends the ticking state however it is left (a callback may raise).
  struct Ticking {
    WidgetTimers& timers;
    bool outer;
    ~Ticking() {
      if (!outer) return;
      timers.ticking_ = false;
      timers.drop_removed();
    }
  } ticking{*this, !ticking_};
  ticking_ = true;
  const std::size_t count = timers_.size();
  for (std::size_t i = 0; i < count && i < timers_.size(); ++i) {
    Timer& t = timers_[i];
    if (t.widget == 0) continue;
    t.elapsed += ms;
    if (t.elapsed < t.interval) continue;
    // For example, an interval of 100 and a frame of 150 fire once and start again from 0, not
    // from 50.
    t.elapsed = 0;
    fire(t.widget);
  }
}

void WidgetTimers::drop_removed() {
  std::erase_if(timers_, [](const Timer& t) { return t.widget == 0; });
}

}  // namespace zel::gui
