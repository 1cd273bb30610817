// The loop's senders (event_senders.h). A delivery to the script side runs behind a barrier:
// whatever escapes `system/view/awake` (an error, break, return, throw, halt) stops there and
// is dropped without a message, so one failing handler never ends the loop; `quit` passes on.
// Tracing is off while it runs, so a `do/trace` around the loop does not report the UI's own
// traffic.
#include "view/backends/terminal/event_senders.h"

#include "datatypes/event.h"
#include "datatypes/system_fields.h"
#include "evaluator/callbacks.h"
#include "evaluator/trace_events.h"
#include "runtime/roots.h"
#include "view/backends/terminal/backend_state.h"
#include "view/backends/terminal/keyword_names.h"
#include "view/backends/terminal/ui_barrier.h"
#include "view/backends/terminal/widget_kinds.h"

namespace zel::gui {

namespace {

// Switches tracing off for its lifetime.
class TracingOff {
 public:
  TracingOff() : saved_(interpreter::trace::state.tracing) {
    interpreter::trace::state.tracing = false;
  }
  ~TracingOff() { interpreter::trace::state.tracing = saved_; }
  TracingOff(const TracingOff&) = delete;
  TracingOff& operator=(const TracingOff&) = delete;

 private:
  bool saved_;
};

// Keeps a delivery record alive for its lifetime.
class DeliveryRecord {
 public:
  explicit DeliveryRecord(const event::Delivery& d) : id_(event::begin_delivery(d)) {}
  ~DeliveryRecord() {
    if (id_ != 0) event::end_delivery(id_);
  }
  DeliveryRecord(const DeliveryRecord&) = delete;
  DeliveryRecord& operator=(const DeliveryRecord&) = delete;
  u32 id() const { return id_; }

 private:
  u32 id_;
};

// Calls awake with the event behind the barrier; none when something stopped there.
Cell call_awake(const Cell& awake, const Cell& event) {
  Cell fn = awake;
  const Cell ev = event;
  const CellRoot keep_fn(fn);
  Cell result{TYPE_NONE, 0, 0, 0};
  behind_barrier([&] { result = callbacks::call(&fn, "awake", {&ev}, 0); });
  return result;
}

bool done_q(const Cell& result) {
  return type_of(&result) == TYPE_WORD && word_named_q(&result, "done");
}

// The live widget that may receive events, or null (gone, dead or disabled).
Widget* receiver(u32 widget) {
  Widget* w = backend().tree.find(widget);
  return w != nullptr && (w->flags & kWidgetDisabled) == 0 ? w : nullptr;
}

bool has_face(u32 widget) {
  const Widget* w = backend().tree.find(widget);
  return w != nullptr && w->face.header != 0;
}

// Handler, then face, for the record's widget.
i32 handler_then_face(i32 type, const EventRecord& record, u32 flags) {
  if (receiver(record.widget) == nullptr) return 0;
  const DeliveryScope scope(backend().tree);
  kind_event(record.widget, type, record);
  if (!has_face(record.widget)) return 0;
  return dispatch_event(type, record, flags);
}

}  // namespace

i32 dispatch_event(i32 type, const EventRecord& record, u32 flags) {
  const Widget* w = backend().tree.find(record.widget);
  if (w == nullptr || w->face.header == 0) return 0;
  const Cell* awake = system_fields::find({"view", "awake"});
  if (awake == nullptr || type_of(awake) != TYPE_FUNCTION) return 0;
  const Cell handler = *awake;
  const DeliveryScope scope(backend().tree);
  const DeliveryRecord delivery(
      event::Delivery{w->face, record.x, record.y, record.value, record.delta});
  if (delivery.id() == 0) return 0;
  const Cell event{TYPE_EVENT, static_cast<u32>(type), delivery.id(), flags};
  const TracingOff tracing_off;
  return done_q(call_awake(handler, event)) ? 1 : 0;
}

i32 send_event(i32 type, u32 widget, u32 flags) {
  return handler_then_face(type, EventRecord{widget}, flags);
}

i32 send_face_event(i32 type, u32 widget, i32 value) {
  if (receiver(widget) == nullptr) return 0;
  EventRecord record{widget};
  record.value = value;
  return dispatch_event(type, record, 0);
}

i32 send_mouse_event(i32 type, u32 widget, float x, float y, u32 flags) {
  return handler_then_face(type, EventRecord{widget, x, y}, flags);
}

}  // namespace zel::gui
