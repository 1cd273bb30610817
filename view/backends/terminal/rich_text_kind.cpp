// The rich-text kind's update (kind_handlers.h): one cell per character of the face's text, on
// the face's background, which the styles of its `data` block then colour. A face whose text is
// emptied, or whose `data` is no block, keeps no cells and is painted as its plain text.
#include "datatypes/string.h"
#include "view/backends/terminal/backend_state.h"
#include "view/backends/terminal/colours.h"
#include "view/backends/terminal/facet_readers.h"
#include "view/backends/terminal/kind_handlers.h"

namespace zel::gui {

void update_rich_text(u32 widget) {
  Backend& b = backend();
  const Widget* w = b.tree.find(widget);
  KindData* kind = b.kind_data(widget);
  Cell* text = w != nullptr ? field(w->face, "text") : nullptr;
  if (kind == nullptr || text == nullptr || type_of(text) != TYPE_STRING) return;
  const i32 n = string::zs_length_q(text);
  const Cell* data = field(w->face, "data");
  if (n == 0 || data == nullptr || type_of(data) != TYPE_BLOCK) {
    kind->styled = false;
    kind->styled_cells = {};
    return;
  }
  const Cell* color = field(w->face, "color");
  const u32 bg =
      color != nullptr && type_of(color) == TYPE_TUPLE ? rgb_to_256(get_tuple_color(color)) : 0;
  kind->styled = true;
  kind->styled_cells.assign(static_cast<std::size_t>(n), ScreenCell{});
  const i32 head = static_cast<i32>(text->data1);
  for (i32 i = 0; i < n; ++i) {
    kind->styled_cells[static_cast<std::size_t>(i)] =
        ScreenCell{string::char_at(text, head + i), bg, kDefaultColour, 0};
  }
}

}  // namespace zel::gui
