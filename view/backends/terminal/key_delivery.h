// A decoded key to the focused widget (or the one given): `key-down`, then `key`, to the face's
// actors, and to the widget's own handler only when no actor answered done. Back-tab arrives as
// Shift+Tab; other special keys carry the special-key flag.
#pragma once
#include "view/backends/terminal/event_types.h"
#include "view/backends/terminal/widget_tree.h"

namespace zel::gui {

// The input profile's code of back-tab.
inline constexpr i32 kSpecialBackTab = 10;

class KeySink {
 public:
  virtual ~KeySink() = default;
  // To the View engine; 1 when an actor answered done.
  virtual i32 face(i32 type, u32 widget, i32 key, u32 flags) = 0;
  // To the widget's kind.
  virtual void handler(i32 type, u32 widget, i32 key) = 0;
};

void send_key_event(WidgetTree& tree, KeySink& sink, u32 widget, i32 key, i32 special);

}  // namespace zel::gui
