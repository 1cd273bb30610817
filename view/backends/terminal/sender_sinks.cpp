// The routing modules' sinks over the senders (sender_sinks.h).
#include "view/backends/terminal/sender_sinks.h"

#include "datatypes/event.h"
#include "view/backends/terminal/event_senders.h"
#include "view/backends/terminal/widget_kinds.h"

namespace zel::gui {

i32 SenderSinks::face(i32 type, u32 widget, i32 key, u32 flags) {
  // The key travels in the record's value; the answer is the event dispatch's.
  EventRecord record{widget};
  record.value = key;
  return dispatch_event(type, record, flags);
}

void SenderSinks::handler(i32 type, u32 widget, i32 key) {
  EventRecord record{widget};
  record.value = key;
  kind_event(widget, type, record);
}

i32 SenderSinks::mouse(i32 type, u32 widget, float x, float y, u32 flags) {
  return send_mouse_event(type, widget, x, y, flags);
}

i32 SenderSinks::wheel(u32 widget, float x, float y, float delta, u32 flags) {
  // The wheel reaches the face as a wheel event at the widget-relative position, with the step in
  // delta.
  EventRecord record{widget, x, y};
  record.delta = delta;
  return dispatch_event(event::kWheel, record, flags);
}

// The focus change's type is sent as the event type, with 0 as the third argument.
void SenderSinks::focus_event(u32 widget, i32 type) { send_event(type, widget, 0); }

}  // namespace zel::gui
