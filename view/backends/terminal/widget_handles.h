// Between faces and widgets: the handle a realised face keeps as the first value of its `state`
// (class window, value the widget's generational id), and the checking lookup every caller
// uses. A handle finds its widget only when the id is live and of its generation, and the
// widget was made for this very face: a handle copied into another face, or kept past the
// widget's end, finds none.
#pragma once
#include "runtime/cell.h"
#include "view/backends/terminal/widget_tree.h"

namespace zel::gui {

// Writes the window-class handle of the widget id into `out`.
void make_widget_handle(Cell* out, u32 widget);

// The face's widget, 0 when it has none (state no block, first value no window handle, stale
// id, or a widget of another face).
u32 face_widget(WidgetTree& tree, const Cell& face);

}  // namespace zel::gui
