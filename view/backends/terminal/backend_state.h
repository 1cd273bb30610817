// The text UI's one backend of the process: the widget tree, the widgets' timers and the
// screen, made on first use (the platform object's start-up) and kept until exit. Whatever
// realises faces, paints them or runs the event loop reaches them here.
//
// Invariants: the collector marks the face of every widget record through this state, so a
// widget's face stays valid while its record exists; freeing a widget drops its timers; focus
// changes of the tree go to the senders.
#pragma once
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
};

Backend& backend();

}  // namespace zel::gui
