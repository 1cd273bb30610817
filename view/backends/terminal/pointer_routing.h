// Turns the decoded button, move and wheel reports into widget events: the button walk (deepest
// widget first, then each ancestor until one answers done), capture of the pressed widget,
// click and double-click detection with the click timer, hover with `over` and `away`, and the
// wheel. Events leave through a `PointerSink` (the loop's senders).
//
// Invariants: every send goes through `send`, which gives nothing to a disabled, dead or gone
// widget; the walk stops at a widget that its own delivery freed.
#pragma once
#include "view/backends/terminal/event_types.h"
#include "view/backends/terminal/terminal_input.h"
#include "view/backends/terminal/widget_tree.h"

namespace zel::gui {

class PointerSink {
 public:
  virtual ~PointerSink() = default;
  // Handler, then face; answers 1 when the face's actor answered done.
  virtual i32 mouse(i32 type, u32 widget, float x, float y, u32 flags) = 0;
  // Face only (the wheel); 0 for a widget without a face.
  virtual i32 wheel(u32 widget, float x, float y, float delta, u32 flags) = 0;
};

class PointerRouter {
 public:
  PointerRouter(WidgetTree& tree, PointerSink& sink) : tree_(tree), sink_(sink) {}

  void mouse_event(i32 type, u32 root, float x, float y, u32 flags);
  i32 mouse_over(i32 type, u32 widget, float x, float y, u32 flags, bool top);
  i32 mouse_wheel(i32 delta, u32 widget, float x, float y, u32 flags);
  // One frame of the click timer: while a click waits for its pair, the frame's measured
  // length is added (the timer stops counting past 800).
  void frame(i32 ms);
  void reset();

  i32 last_click_kind = 0;
  i32 click_timer = 0;

 private:
  struct Walk {
    i32 type = 0, handled = 0, clicked = 0;
    bool stopped = false;
  };
  Walk walk(i32 type, u32 widget, float x, float y, u32 flags);
  i32 send(i32 type, u32 widget, float x, float y, u32 flags);
  void send_captured(i32 type, float x, float y, u32 flags, bool all_over_only);
  bool related(u32 a, u32 b);

  WidgetTree& tree_;
  PointerSink& sink_;
  float last_x_ = 0, last_y_ = 0;
};

}  // namespace zel::gui
