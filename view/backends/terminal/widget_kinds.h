// What each widget kind does: its set-up when a face is realised, its update when a facet
// changed, its render (the face painter, or the kind's own), and its event handler, which the
// loop's senders call (event_senders.h).
#pragma once
#include "view/backends/terminal/event_senders.h"

namespace zel::gui {

// The kind's event handler for an event sent to the widget; the answer is not used.
i32 kind_event(u32 widget, i32 type, const EventRecord& record);
// Paints the widget at its window position (x, y) into the screen's grid.
void render_widget(u32 widget, i32 x, i32 y);

}  // namespace zel::gui
