// The rich-text kind's update (kind_handlers.h): one cell per character of the face's text, on
// the face's background, which the styles of its `data` block then colour (text_box.h); style
// errors reach the caller. A face whose text is emptied, or whose `data` is no block, keeps no
// cells and is painted as its plain text.
#include "view/backends/terminal/backend_state.h"
#include "view/backends/terminal/kind_handlers.h"
#include "view/backends/terminal/text_box.h"

namespace zel::gui {

void update_rich_text(u32 widget) {
  Backend& b = backend();
  const Widget* w = b.tree.find(widget);
  KindData* kind = b.kind_data(widget);
  if (kind == nullptr || w == nullptr) return;
  const Cell face = w->face;
  kind->styled = rich_text_cells(face, kind->styled_cells);
}

}  // namespace zel::gui
