// Display widths in terminal cells, for layout and painting: of one code point, and of a
// string's widest line within a width limit.
#pragma once
#include "runtime/cell.h"

namespace zel::gui {

// 0, 1 or 2 columns (the runtime's character width).
i32 char_width(i32 code_point);

struct TextExtent {
  i32 width = 0;  // columns of the widest line
  i32 chars = 0;  // characters walked, line feeds included
  i32 lines = 1;
};
// Walks the string from its position while the current line is narrower than `limit`; a wide
// character that would cross the limit is not counted.
TextExtent text_extent(const Cell* string, i32 limit);

}  // namespace zel::gui
