// The face painter (face_painter.h).
#include "view/backends/terminal/face_painter.h"

#include <algorithm>

#include "datatypes/block.h"
#include "datatypes/string.h"
#include "datatypes/word.h"
#include "view/backends/terminal/backend_state.h"
#include "view/backends/terminal/colours.h"
#include "view/backends/terminal/draw_entry.h"
#include "view/backends/terminal/facet_readers.h"
#include "view/backends/terminal/keyword_names.h"

namespace zel::gui {
namespace {

// Null-safe, so callers can pass a missing facet straight in.
bool string_q(const Cell* v) { return v != nullptr && type_of(v) == TYPE_STRING; }

// The face's text source: a rich-text's styled cells while it has them, else the string.
TextSource face_text(const Cell* text, const Widget& w, const KindData* data) {
  // Only a rich-text widget whose kind data holds styled cells paints those cells; the string is
  // then left out of the source.
  if (w.kind == WidgetKind::rich_text && data != nullptr && data->styled) {
    return TextSource{nullptr, {}, data->styled_cells};
  }
  return TextSource{text, {}, {}};
}

}  // namespace

// Scans the block from its position, skipping non-words, and answers the cell right after the
// first matching word. A match on the last cell answers null rather than the tail, so `[hint]`
// gives null.
const Cell* option_value(const Cell* options, std::string_view key) {
  if (options == nullptr || type_of(options) != TYPE_BLOCK) return nullptr;
  Cell* block = const_cast<Cell*>(options);
  for (Cell *v = block::head_cell(block), *end = block::tail_cell(block); v < end; ++v) {
    if (word::any_word_q(type_of(v)) && word_named_q(v, key)) return v + 1 < end ? v + 1 : nullptr;
  }
  return nullptr;
}

// Starts from the widget's own box placed at (x, y). The box is relative to the parent, so x -
// box.x1 is the parent's window-cell origin. Example: x = 10, box.x1 = 3, width 6, parent width 5
// gives origin 7 and right = min(16, 12) = 12, left stays 10. The result can be empty (right <=
// left), which callers test.
ClipRect paint_rect(i32 x, i32 y, u32 widget) {
  WidgetTree& tree = backend().tree;
  const CellGrid& grid = backend().screen.grid;
  i32 w = 0, h = 0;
  tree.size(widget, w, h);
  ClipRect r{x, y, x + w, y + h};
  const Widget* self = tree.find(widget);
  const Widget* parent = self != nullptr ? tree.find(self->parent) : nullptr;
  // A window parent does not clip; only the grid bounds below apply then.
  if (parent != nullptr && parent->kind != WidgetKind::window) {
    const i32 ox = x - static_cast<i32>(self->box.x1);
    const i32 oy = y - static_cast<i32>(self->box.y1);
    i32 pw = 0, ph = 0;
    tree.size(parent->id, pw, ph);
    r.right = std::min(r.right, ox + pw);
    r.bottom = std::min(r.bottom, oy + ph);
    r.left = std::max(r.left, ox);
    r.top = std::max(r.top, oy);
  }
  // Clamping to the grid also removes columns and rows at negative positions.
  r.right = std::min(r.right, grid.width);
  r.bottom = std::min(r.bottom, grid.height);
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  return r;
}

namespace {

// The face's text, or its hint while the text is empty, aligned in the widget's box; answers
// the flags it painted with (the dim bit added for a hint).
u32 paint_face_text(i32 x, i32 y, const Widget& w, const KindData* kind, TextStyle style,
                    ClipRect rect) {
  const Cell* text = field(w.face, "text");
  bool hint = false;
  // The hint replaces the text when the text is missing, not a string, or an empty string.
  if (!string_q(text) || string::length_from_head(const_cast<Cell*>(text)) == 0) {
    const Cell* h = option_value(field(w.face, "options"), "hint");
    if (h != nullptr && string_q(h)) {
      text = h;
      hint = true;
      // The dim bit goes into the returned flags too, so the draw block knows a hint was painted.
      style.flags |= kAttrDim;
    }
  }
  // With neither text nor hint, nothing is painted and the flags come back unchanged.
  if (!string_q(text)) return style.flags;
  i32 width = 0, height = 0;
  backend().tree.size(w.id, width, height);
  const TextSource plain{text, {}, {}};
  // The position is always measured on the plain string. Only the painted source may be the
  // rich-text cells, so styled text is placed as its string would be.
  const ClipRect at = align_text(plain, width, height, style.para);
  const TextSource source = hint ? plain : face_text(text, w, kind);
  paint_text(backend().screen.grid, source, x + at.left, y + at.top, rect, style);
  return style.flags;
}

}  // namespace

// Returns before any painting when the widget is gone or its paint rectangle is empty. In the
// second case even the background and the draw block are skipped.
void render_text(i32 x, i32 y, u32 widget, u32 flags) {
  Backend& b = backend();
  const Widget* w = b.tree.find(widget);
  if (w == nullptr) return;
  const Cell* color = field(w->face, "color");
  const Cell* font = field(w->face, "font");
  const Cell* para = field(w->face, "para");
  TextStyle style;
  if (color != nullptr && type_of(color) == TYPE_TUPLE) {
    // A color tuple sets the background; a font object's color sets the foreground. Both are
    // reduced to the 256-colour palette.
    style.bg = rgb_to_256(get_tuple_color(color));
  }
  if (font != nullptr && type_of(font) == TYPE_OBJECT) style.fg = rgb_to_256(get_font_color(*font));
  if (para != nullptr && type_of(para) == TYPE_OBJECT) style.para = get_para_flags(*para);

  const ClipRect rect = paint_rect(x, y, widget);
  if (rect.right - rect.left < 1 || rect.bottom - rect.top < 1) return;
  CellGrid& grid = b.screen.grid;
  fill_rect(grid, rect, style.bg);

  const auto data = b.kinds.find(widget);
  const KindData* kind = data != b.kinds.end() ? &data->second : nullptr;
  if (kind != nullptr && !kind->image_cells.empty()) {
    TextStyle cells = style;
    // Image cells ignore the face's alignment. They are laid out with wrapping only, as one flat
    // run starting at (x, y).
    cells.para = kParaWrap;
    paint_text(grid, TextSource{nullptr, {}, kind->image_cells}, x, y, rect, cells);
  }
  // The caller's attribute bits are set only after the image layer, so image cells never carry
  // them.
  style.flags = flags;
  if (kind != nullptr && string_q(&kind->ui_text)) {
    paint_text(grid, TextSource{&kind->ui_text, {}, {}}, x, y, rect, style);
  }
  // The draw block gets the flags the text was painted with, including the hint's dim bit.
  u32 painted = flags;
  if ((flags & kStyleNoFaceText) == 0) painted = paint_face_text(x, y, *w, kind, style, rect);
  const Cell* draw = field(w->face, "draw");
  if (draw != nullptr && type_of(draw) == TYPE_BLOCK) {
    DrawContext ctx;
    ctx.grid = &grid;
    ctx.widget = widget;
    ctx.x = x;
    ctx.y = y;
    ctx.clip = rect;
    ctx.flags = painted;
    draw_face_block(ctx, *draw);  // a copy of the cell: the block may allocate
  }
}

}  // namespace zel::gui
