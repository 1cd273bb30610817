// The text UI's one backend of the process: the widget tree, the widgets' timers and the
// screen, and what the widget kinds keep per widget, made on first use (the platform object's
// start-up) and kept until exit. Whatever realises faces, paints them or runs the event loop
// reaches them here.
//
// Invariants: the collector marks the face of every widget record and every kind's `ui-text`
// through this state, so they stay valid while their widget exists; freeing a widget drops its
// timers and its kind data; focus changes of the tree go to the senders.
#pragma once
#include <unordered_map>
#include <vector>

#include "view/backends/terminal/kind_data.h"
#include "view/backends/terminal/pointer_routing.h"
#include "view/backends/terminal/screen_state.h"
#include "view/backends/terminal/sender_sinks.h"
#include "view/backends/terminal/widget_timers.h"
#include "view/backends/terminal/widget_tree.h"

namespace zel::gui {

struct Backend {
  Backend();
  Backend(const Backend&) = delete;
  Backend& operator=(const Backend&) = delete;

  WidgetTree tree;
  WidgetTimers timers;
  ScreenState screen;
  // The senders as the tree's focus changes, keys and pointer reports reach them.
  SenderSinks sinks;
  PointerRouter pointer{tree, sinks};
  std::unordered_map<u32, KindData> kinds;
  // Widgets whose update waits for a series change told before it is made (items being
  // removed from a text list): run at the next repaint, when the change is done.
  std::vector<u32> late_updates;
  // Ends the innermost running event loop (a waited-on window was destroyed); set by the loop.
  void (*post_quit)() = nullptr;

  // The kind data of a live widget, made on first use; null for a freed or unknown id.
  KindData* kind_data(u32 widget);
  // Forgets every widget, window, timer and kind record (a new start-up of the runtime).
  void reset();
};

Backend& backend();

}  // namespace zel::gui
