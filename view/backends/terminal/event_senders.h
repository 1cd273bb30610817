// The loop's senders: how the backend hands an event to a widget. "Handler" is the widget
// kind's own event handler (widget_kinds.h); "face" is the face's actors, reached through
// `system/view/awake` in a catch-all frame with tracing off. Every sender first tests the
// widget: a disabled, dead or gone widget receives nothing and the answer is 0. The answer is 1
// when the script side answered `done`.
#pragma once
#include "runtime/arena.h"

namespace zel::gui {

// What an event refers to while its delivery runs: the widget, the pointer position relative to
// it in cells, the key or item index, the wheel delta. Fields a sender does not set stay 0.
struct EventRecord {
  u32 widget = 0;
  float x = 0;
  float y = 0;
  i32 value = 0;
  float delta = 0;
};

// An event! for the record to system/view/awake; 1 when it answered `done`.
i32 dispatch_event(i32 type, const EventRecord& record, u32 flags);
// Handler, then face.
i32 send_event(i32 type, u32 widget, u32 flags);
// Face only, with a value (the item index of `select` and `change`), flags 0.
i32 send_face_event(i32 type, u32 widget, i32 value);
// Handler, then face, at a position relative to the widget.
i32 send_mouse_event(i32 type, u32 widget, float x, float y, u32 flags);

}  // namespace zel::gui
