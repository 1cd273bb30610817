// Rich text in cells: the styled cell list of a rich-text face (one cell per character of its
// text, the face's colour as background, then the face's style block applied range by range),
// and the metric questions the View engine asks about a rich-text face (caret position, caret
// or character under a point, line height, size, line count).
//
// Styles address characters: a range x*y starts at cell x - 1 and covers y cells, cut at both
// ends of the list (one cell per character, so no unit conversion is needed).
#pragma once
#include <vector>

#include "runtime/cell.h"
#include "view/backends/terminal/screen_cell.h"

namespace zel::gui {

// Applies the style block (from its position) to the cells; a value outside the style
// vocabulary raises `draw-invalid` at it.
void apply_styles(std::vector<ScreenCell>& cells, const Cell& styles);
// The styled cells of a rich-text face: one per character of its text, on its background,
// then its `data` styles. False (and no cells) when the face has no list: it is of another
// type, its text is empty or no string, or its data is no block. Style errors are raised.
bool rich_text_cells(const Cell& face, std::vector<ScreenCell>& cells);

// The metric of kind `type` of a rich-text face whose text is a string, written to `out`:
// 0 and 6 the caret position (6: below its line) of the caret index `arg`, 1 the caret index
// and 5 the character index under the point `arg`, 2 the line height, 3 the text's size, 4 its
// line count. Any other type answers none.
void text_box_metric(const Cell& face, const Cell& arg, i32 type, Cell* out);

}  // namespace zel::gui
