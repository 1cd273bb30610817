// The figures of the Draw dialect in whole cells: the pen, fill and font colour settings of one
// draw run, and the segment, polyline, box, filled triangle, ellipse (with its circle and
// bounding-box forms) and text painted from them. A line or outline cell is the full block
// U+2588 in the pen colour; a filled cell is a space on the fill colour.
//
// Two coordinate frames: `draw_box` and `draw_text` take draw coordinates (the context's
// origin is added and the visible rectangle cuts them); `plot_line`, `draw_triangle` and
// `draw_ellipse` take cells of the grid itself, limited only by the grid's bounds.
//
// Invariants: no primitive writes outside the grid or allocates; a context without a grid
// (drawing on an image, which has no cells here) paints nothing. Cells keep the grid's
// double-width invariants (text_painter.h `put_glyph`).
#pragma once
#include "view/backends/terminal/screen_cell.h"
#include "view/backends/terminal/text_painter.h"

namespace zel::gui {

inline constexpr u32 kFullBlock = 0x2588;

// The state of one run of a draw block, shared by its nested blocks.
struct DrawContext {
  CellGrid* grid = nullptr;  // null: nothing is painted
  u32 widget = 0;
  i32 x = 0, y = 0;  // the widget's top-left cell: the origin of draw coordinates
  ClipRect clip;     // the widget's visible rectangle in the grid
  bool pen = true;
  u32 pen_color = kDefaultColour;
  u32 fill_color = kDefaultColour;
  bool fill = false;
  u32 text_color = kDefaultColour;
  bool font_color = false;  // text_color comes from a font and no longer follows the pen
  u32 flags = 0;            // render flags of the face painter
};

// Colours are packed RGBA (R in the low byte), converted to the palette.
void set_pen_color(DrawContext& ctx, u32 colour, bool off);
void set_fill_color(DrawContext& ctx, u32 colour, bool off);
// A font colour switches the text colour to it; none lets it follow the pen again.
void set_font_color(DrawContext& ctx, const u32* colour);

struct CellPoint {
  i32 x = 0, y = 0;
};

void plot_line(DrawContext& ctx, i32 x0, i32 y0, i32 x1, i32 y1);
// Segments from each point to the next; nothing with the pen off.
void draw_polyline(DrawContext& ctx, const CellPoint* points, i32 count);
void draw_box(DrawContext& ctx, CellPoint c1, CellPoint c2);
void draw_triangle(DrawContext& ctx, const CellPoint corners[3]);
void draw_ellipse(DrawContext& ctx, i32 xm, i32 ym, i32 a, i32 b);
// Radius r > 0: the ellipse of radii 2r and r (cells are twice as high as wide).
void draw_circle(DrawContext& ctx, CellPoint centre, i32 r);
void draw_ellipse_in_box(DrawContext& ctx, CellPoint top_left, CellPoint size);
// Paints the text (a string, or styled cells) at the draw position with the context's colour
// and the paragraph bits given.
void draw_text(DrawContext& ctx, CellPoint pos, const TextSource& text, u32 para);

}  // namespace zel::gui
