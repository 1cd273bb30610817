// What each widget kind does: its set-up when a face is realised, its update when a facet
// changed, its render (the face painter, or the kind's own), and its event handler, which the
// loop's senders call (event_senders.h).
#pragma once
#include "view/backends/terminal/event_senders.h"
#include "view/backends/terminal/widget_tree.h"

namespace zel::gui {

// The kind of a face's `type` word (other for any type without a kind of its own).
WidgetKind kind_of_type(const Cell* type);
// Widget bits a kind has from the start (a field's caret), given before the widget is made.
u32 kind_flags(WidgetKind kind);
// The kind's set-up, run once right after the widget is made for its face.
void setup_kind(u32 widget);
// The kind's update after its face changed; may run script code (the text-UI helpers).
void update_kind(u32 widget);

// The kind's event handler for an event sent to the widget; the answer is not used.
i32 kind_event(u32 widget, i32 type, const EventRecord& record);
// Paints the widget at its window position (x, y) into the screen's grid.
void render_widget(u32 widget, i32 x, i32 y);

}  // namespace zel::gui
