// Face handles (widget_handles.h).
#include "view/backends/terminal/widget_handles.h"

#include "datatypes/block.h"
#include "datatypes/handle.h"
#include "view/backends/terminal/facet_readers.h"

namespace zel::gui {

// The handle's class is window and its value is the generational id, which `face_widget` reads
// back from `data2`.
void make_widget_handle(Cell* out, u32 widget) {
  handle::make_at(out, static_cast<i32>(widget), handle::window);
}

// For example, a handle copied from face A's state into face B's finds A's widget, but that
// widget's face has a different `data1`, so the answer is 0.
u32 face_widget(WidgetTree& tree, const Cell& face) {
  Cell* state = field(face, "state");
  if (state == nullptr || type_of(state) != TYPE_BLOCK || block::length_from_head(state) < 1) {
    return 0;
  }
  const Cell* first = block::head_cell(state);
  // `data1` holds the handle class and `data2` the widget id.
  if (type_of(first) != TYPE_HANDLE || static_cast<i32>(first->data1) != handle::window) return 0;
  const u32 id = first->data2;
  const Widget* w = tree.find(id);
  // The same face: the same context node.
  if (w == nullptr || type_of(&w->face) != TYPE_OBJECT || w->face.data1 != face.data1) return 0;
  return id;
}

}  // namespace zel::gui
