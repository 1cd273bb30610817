// The common face painter: a widget's face painted into the screen's grid in layers —
// background, image cells, the widget's `ui-text`, then the face's text (or its hint) aligned by
// its paragraph settings, last its `draw` block — within the part of the screen the widget may
// paint.
//
// Invariants: painting the layers reads the face's values in place and allocates nothing, so
// the face's cells stay where they are while they are painted (the draw block comes last: it
// may allocate); nothing is written outside the paint rectangle, except by the draw block's
// figures that take grid cells (draw_primitives.h).
#pragma once
#include <string_view>

#include "view/backends/terminal/text_painter.h"

namespace zel::gui {

// The value after the first word spelling `key` (any case, any word type) in an `options`
// block, as `select` finds it; null when options is no block or has no such entry.
const Cell* option_value(const Cell* options, std::string_view key);

// The part of the screen the widget at window cell (x, y) may paint: its own box, within its
// direct parent's (unless that is the window) and the screen's grid.
ClipRect paint_rect(i32 x, i32 y, u32 widget);

// Paints the widget's face at window cell (x, y). `flags` are attribute bits given to every
// painted character, with kStyleEscapes (interpret escape sequences in the texts) and
// kStyleNoFaceText (leave out the face's text and hint).
void render_text(i32 x, i32 y, u32 widget, u32 flags);

}  // namespace zel::gui
