// The parts of the widget kinds' painting that are plain grid work: a group box's border and the
// cells of an image (two pixels per cell, as upper and lower halves).
#pragma once
#include <span>

#include "view/backends/terminal/screen_cell.h"
#include "view/backends/terminal/text_painter.h"

namespace zel::gui {

struct BorderStyle {
  bool rounded = false;
  bool coloured = false;  // border cells get `colour` as foreground
  u32 colour = kDefaultColour;
};

// The line-drawing character of cell (c, r) on the outline of the box from (left, top) to
// (right, bottom), corners rounded or square; 0 for a cell off the outline.
u32 box_outline_glyph(i64 c, i64 r, i64 left, i64 top, i64 right, i64 bottom, bool rounded);

// The border of the w x h box at (x, y), within `visible`; inner cells are left alone, border
// cells keep their background and attributes.
void paint_border(CellGrid& grid, i32 x, i32 y, i32 w, i32 h, ClipRect visible,
                  const BorderStyle& style);

// Cells of a w x h widget from ARGB pixels of w x 2h (row by row): U+2584 with the top pixel as
// background and the bottom one as foreground; a transparent top pixel gives a blank cell.
// With `true_colour` the pixels keep their colours, else they go through the palette.
void image_cells(std::span<const u32> pixels, i32 w, i32 h, bool true_colour,
                 std::span<ScreenCell> out);

}  // namespace zel::gui
