// Buttons, check boxes and radio buttons (kind_handlers.h): Space on a button clicks it; Space
// or a click toggles a check box's `data` or sets a radio button's, which then rebuilds its
// mark and tells the face `change`.
#include "datatypes/constants.h"
#include "datatypes/logic.h"
#include "view/backends/terminal/backend_state.h"
#include "view/backends/terminal/event_types.h"
#include "view/backends/terminal/facet_readers.h"
#include "view/backends/terminal/kind_handlers.h"
#include "view/backends/terminal/widget_kinds.h"

namespace zel::gui {
namespace {

constexpr i32 kSpace = 32;

bool activated(i32 type, const EventRecord& record) {
  return type == kEventClick || (type == kEventKey && record.value == kSpace);
}

// The face's `data` after a toggle: none becomes true, a logic value its negation, anything
// else false. Written in place: no change notice.
void toggle_data(u32 widget) {
  const Widget* w = backend().tree.find(widget);
  Cell* data = w != nullptr ? field(w->face, "data") : nullptr;
  if (data == nullptr) return;
  bool on = false;
  if (type_of(data) == TYPE_NONE) on = true;
  if (type_of(data) == TYPE_LOGIC) on = logic::get(data) == 0;
  *data = on ? constants::true_value : constants::false_value;
}

void set_data(u32 widget) {
  const Widget* w = backend().tree.find(widget);
  if (Cell* data = w != nullptr ? field(w->face, "data") : nullptr) *data = constants::true_value;
}

// After the face's `data` changed: the mark is rebuilt, the window repainted, the face told.
void changed(u32 widget) {
  update_kind(widget);
  backend().screen.mark_dirty(widget);
  send_face_event(kEventChange, widget, 0);
}

}  // namespace

void button_event(u32 widget, i32 type, const EventRecord& record) {
  if (type != kEventKey) return;
  if (record.value == kSpace) send_event(kEventClick, widget, 0);
  if (record.value != 0) backend().screen.mark_dirty(widget);
}

void check_event(u32 widget, i32 type, const EventRecord& record) {
  if (type == kEventFocus) return backend().screen.mark_dirty(widget);
  if (!activated(type, record)) return;
  toggle_data(widget);
  changed(widget);
}

void radio_event(u32 widget, i32 type, const EventRecord& record) {
  if (type == kEventFocus) return backend().screen.mark_dirty(widget);
  if (!activated(type, record)) return;
  set_data(widget);
  changed(widget);
}

}  // namespace zel::gui
