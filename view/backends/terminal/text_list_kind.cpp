// The text-list kind's events (kind_handlers.h): Up, Down and clicks move the selection (the
// item number in `selected`, from 1) and scroll the first visible item; the face hears `select`
// and, unless an actor answered `done` or changed the selection itself, `change`.
#include "datatypes/block.h"
#include "datatypes/integer.h"
#include "datatypes/map.h"
#include "view/backends/terminal/backend_state.h"
#include "view/backends/terminal/event_types.h"
#include "view/backends/terminal/facet_readers.h"
#include "view/backends/terminal/kind_handlers.h"
#include "view/backends/terminal/text_list_input.h"
#include "view/backends/terminal/widget_kinds.h"

namespace zel::gui {
namespace {

// Items of the face's `data`: a map's entries, a block's or hash's length, else none.
i32 item_count(const Cell& face) {
  Cell* data = field(face, "data");
  if (data == nullptr) return 0;
  switch (type_of(data)) {
    case TYPE_MAP: return map::size(data);
    case TYPE_BLOCK:
    case TYPE_HASH: return block::length_from_head(data);
    default: return 0;
  }
}

// The face's `selected` as an item number, or null when the widget or field is gone.
Cell* selected_of(u32 widget) {
  const Widget* w = backend().tree.find(widget);
  return w != nullptr ? field(w->face, "selected") : nullptr;
}

i32 number_of(const Cell* selected) {
  return type_of(selected) == TYPE_INTEGER ? integer::get(selected) : 0;
}

// The face kept the selection the handler started from (no actor moved it or unrealised it).
bool still_selected(u32 widget, i32 sel) {
  const Widget* w = backend().tree.find(widget);
  const Cell* state = w != nullptr ? field(w->face, "state") : nullptr;
  const Cell* selected = selected_of(widget);
  return state != nullptr && type_of(state) == TYPE_BLOCK && selected != nullptr &&
         type_of(selected) == TYPE_INTEGER && integer::get(selected) == sel;
}

}  // namespace

void text_list_event(u32 widget, i32 type, const EventRecord& record) {
  Backend& b = backend();
  if (type == kEventFocus) {
    update_kind(widget);
    b.screen.mark_dirty(widget);
    return;
  }
  const Widget* w = b.tree.find(widget);
  KindData* data = b.kind_data(widget);
  Cell* selected = selected_of(widget);
  if (w == nullptr || data == nullptr || selected == nullptr) return;
  const i32 sel = number_of(selected);
  i32 width = 0, height = 0;
  b.tree.size(widget, width, height);
  const ListSelection s =
      text_list_input(type, record.value, record.y, data->top, sel, item_count(w->face), height);
  if (!s.handled) return;
  data->top = s.top;
  // A click makes a non-integer selection the integer 0, which it then moves from.
  if (type == kEventClick && type_of(selected) != TYPE_INTEGER) integer::make_at(selected, 0);
  if (s.selected == sel) return;
  const i32 done = send_face_event(kEventSelect, widget, s.selected);
  if (!still_selected(widget, sel)) return;
  integer::make_at(selected_of(widget), s.selected);
  update_kind(widget);
  b.screen.mark_dirty(widget);
  if (done == 0) send_face_event(kEventChange, widget, s.selected);
}

}  // namespace zel::gui
