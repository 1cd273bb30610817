// The widget kinds' own handlers, one file per kind family, dispatched by widget_kinds.cpp; and
// the calls into the text-UI helpers written in script that some of them use.
#pragma once
#include "view/backends/terminal/event_senders.h"

namespace zel::gui {

// field_kind.cpp
void setup_field(u32 widget);
void render_field(u32 widget, i32 x, i32 y);
void edit_field(u32 widget, i32 type, const EventRecord& record);

// text_list_kind.cpp
void text_list_event(u32 widget, i32 type, const EventRecord& record);

// toggle_kinds.cpp: buttons, check boxes, radio buttons.
void button_event(u32 widget, i32 type, const EventRecord& record);
void check_event(u32 widget, i32 type, const EventRecord& record);
void radio_event(u32 widget, i32 type, const EventRecord& record);

// rich_text_kind.cpp
void update_rich_text(u32 widget);

// face_image.cpp: the cells of the face's `image`, rebuilt (none without a bitmap).
void make_image_cells(u32 widget);

// group_box_kind.cpp
void render_group_box(u32 widget, i32 x, i32 y);

// Calls TUI-helpers/<name> with the widget's face and answers its value (none when the widget
// is gone); errors of the helper go to the caller.
Cell call_tui_helper(const char* name, u32 widget);

}  // namespace zel::gui
