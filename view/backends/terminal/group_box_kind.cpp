// The group-box kind's painting (kind_handlers.h): the face's background and marks, then a
// border of box-drawing characters round its box (square or rounded corners, in the border
// colour of its options when given) and its text as a title on the top border.
#include "view/backends/terminal/backend_state.h"
#include "view/backends/terminal/colours.h"
#include "view/backends/terminal/face_painter.h"
#include "view/backends/terminal/facet_readers.h"
#include "view/backends/terminal/keyword_names.h"
#include "view/backends/terminal/kind_handlers.h"
#include "view/backends/terminal/kind_painters.h"

namespace zel::gui {
namespace {

BorderStyle border_style(const Cell* options) {
  BorderStyle style;
  const Cell* corners = option_value(options, "border-corners");
  style.rounded =
      corners != nullptr && type_of(corners) == TYPE_WORD && word_named_q(corners, "round");
  const Cell* colour = option_value(options, "border-color");
  if (colour != nullptr && type_of(colour) == TYPE_TUPLE) {
    style.coloured = true;
    style.colour = rgb_to_256(get_tuple_color(colour));
  }
  return style;
}

}  // namespace

void render_group_box(u32 widget, i32 x, i32 y) {
  render_text(x, y, widget, kStyleNoFaceText);
  Backend& b = backend();
  const Widget* w = b.tree.find(widget);
  if (w == nullptr) return;
  i32 width = 0, height = 0;
  b.tree.size(widget, width, height);
  const ClipRect visible = paint_rect(x, y, widget);
  paint_border(b.screen.grid, x, y, width, height, visible,
               border_style(field(w->face, "options")));
  const Cell* text = field(w->face, "text");
  if (text == nullptr || type_of(text) != TYPE_STRING) return;
  TextStyle title;
  title.flags = kStyleEscapes;
  const Cell* font = field(w->face, "font");
  if (font != nullptr && type_of(font) == TYPE_OBJECT) title.fg = rgb_to_256(get_font_color(*font));
  paint_text(b.screen.grid, TextSource{text, {}, {}}, x + 1, y, visible, title);
}

}  // namespace zel::gui
