// The Draw dialect's figures as the cells they paint: boxes in draw coordinates (corners in
// either order, degenerate, cut by the grid), segments, circles and ellipses in grid cells,
// triangles either way up, fill without pen, and text in the pen or font colour.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "view/backends/terminal/colours.h"
#include "view/backends/terminal/draw_primitives.h"

namespace zel::gui {
namespace {

// Every written cell in row-major order as "x,y:c", c the character ('_' for a space).
std::string painted(const CellGrid& g) {
  std::string s;
  for (i32 y = 0; y < g.height; ++y) {
    for (i32 x = 0; x < g.width; ++x) {
      const u32 c = g.at(x, y).code;
      // Code 0 marks a cell no figure wrote, so it is left out of the listing.
      if (c == 0) continue;
      if (!s.empty()) s += ' ';
      s += std::to_string(x) + "," + std::to_string(y) + ":";
      switch (c) {
        case kFullBlock: s += "#"; break;
        case 0x250C: s += "┌"; break;
        case 0x2510: s += "┐"; break;
        case 0x2514: s += "└"; break;
        case 0x2518: s += "┘"; break;
        case 0x2502: s += "│"; break;
        case 0x2500: s += "─"; break;
        case ' ': s += "_"; break;
        default: s += static_cast<char>(c);
      }
    }
  }
  return s;
}

// A 20 x 12 grid and a context for a widget at (x, y) seeing the whole grid.
struct Canvas {
  CellGrid grid;
  DrawContext ctx;
  Canvas(i32 x, i32 y) {
    grid.resize(20, 12);
    ctx.grid = &grid;
    ctx.x = x;
    ctx.y = y;
    // The clip starts at the widget's cell and runs 20 by 12 from there, past the grid's edge.
    // Figures must still stop at the grid.
    ctx.clip = {x, y, 20, 12};
  }
};

// Boxes are offset by the widget's cell and include both corners, so 0x0 4x2 at (10,3) covers
// columns 10 to 14 and rows 3 to 5. Segments, circles, ellipses and triangles use grid cells
// directly and ignore the widget's position.
TEST(DrawPrimitives, FiguresPaintTheirCells) {
  const struct {
    const char* what;
    i32 x, y;  // the widget's cell
    std::function<void(DrawContext&)> draw;
    std::string expected;
  } cases[] = {
      {"box 0x0 4x2 at cell 10,3", 10, 3,
       [](DrawContext& c) {
         draw_box(c, {0, 0}, {4, 2});
       },
       "10,3:┌ 11,3:─ 12,3:─ 13,3:─ 14,3:┐ 10,4:│ 14,4:│ 10,5:└ 11,5:─ 12,5:─ 13,5:─ 14,5:┘"},
      {"box 4x2 0x0: corners ordered", 10, 3,
       [](DrawContext& c) {
         draw_box(c, {4, 2}, {0, 0});
       },
       "10,3:┌ 11,3:─ 12,3:─ 13,3:─ 14,3:┐ 10,4:│ 14,4:│ 10,5:└ 11,5:─ 12,5:─ 13,5:─ 14,5:┘"},
      {"box 0x0 3x0 paints nothing", 2, 2,
       [](DrawContext& c) {
         draw_box(c, {0, 0}, {3, 0});
       },
       ""},
      {"box 1x1 3x1 is one row", 0, 0,
       [](DrawContext& c) {
         draw_box(c, {1, 1}, {3, 1});
       },
       "1,1:┌ 2,1:─ 3,1:┐"},
      {"a box past the grid's corner keeps its border on the last cells", 16, 9,
       [](DrawContext& c) {
         draw_box(c, {0, 0}, {9, 9});
       },
       "16,9:┌ 17,9:─ 18,9:─ 19,9:┐ 16,10:│ 19,10:│ 16,11:└ 17,11:─ 18,11:─ 19,11:┘"},
      {"line 0x0 3x1 in grid cells, whatever the widget", 10, 3,
       [](DrawContext& c) {
         const CellPoint p[] = {{0, 0}, {3, 1}};
         draw_polyline(c, p, 2);
       },
       "0,0:# 1,0:# 2,1:# 3,1:#"},
      {"pen off: no line", 0, 0,
       [](DrawContext& c) {
         c.pen = false;
         const CellPoint p[] = {{0, 0}, {5, 0}};
         draw_polyline(c, p, 2);
       },
       ""},
      {"a segment leaving the grid stops at its edge", 0, 0,
       [](DrawContext& c) { plot_line(c, 18, 0, 25, 0); }, "18,0:# 19,0:#"},
      {"a segment starting outside paints nothing", 0, 0,
       [](DrawContext& c) { plot_line(c, -1, 0, 3, 0); }, ""},
      {"circle 10x5 1: radii 2 and 1", 0, 0,
       [](DrawContext& c) {
         draw_circle(c, {10, 5}, 1);
       },
       "9,4:# 10,4:# 11,4:# 8,5:# 12,5:# 9,6:# 10,6:# 11,6:#"},
      {"circle of radius 0", 0, 0,
       [](DrawContext& c) {
         draw_circle(c, {10, 5}, 0);
       },
       ""},
      {"ellipse 6x0 1x10: a column", 0, 0,
       [](DrawContext& c) {
         draw_ellipse_in_box(c, {6, 0}, {1, 10});
       },
       "6,1:# 6,2:# 6,3:# 6,4:# 6,5:# 6,6:# 6,7:# 6,8:# 6,9:#"},
      {"ellipse box without height", 0, 0,
       [](DrawContext& c) {
         draw_ellipse_in_box(c, {6, 0}, {4, 0});
       },
       ""},
      {"fill without pen: the circle's inside only", 0, 0,
       [](DrawContext& c) {
         c.pen = false;
         c.fill = true;
         draw_circle(c, {10, 5}, 1);
       },
       "10,4:_ 9,5:_ 10,5:_ 11,5:_ 10,6:_"},
      {"triangle top first", 0, 0,
       [](DrawContext& c) {
         c.fill = true;
         const CellPoint p[] = {{2, 0}, {0, 2}, {4, 2}};
         draw_triangle(c, p);
       },
       "2,0:# 1,1:# 2,1:_ 3,1:# 0,2:# 1,2:# 2,2:# 3,2:# 4,2:#"},
      {"triangle bottom first", 0, 0,
       [](DrawContext& c) {
         c.fill = true;
         const CellPoint p[] = {{4, 2}, {0, 2}, {2, 0}};
         draw_triangle(c, p);
       },
       "2,0:# 1,1:# 2,1:_ 3,1:# 0,2:# 1,2:# 2,2:# 3,2:# 4,2:#"},
      {"triangle on one row: edges only", 0, 0,
       [](DrawContext& c) {
         c.pen = false;
         c.fill = true;
         const CellPoint p[] = {{0, 1}, {3, 1}, {6, 1}};
         draw_triangle(c, p);
       },
       ""},
      {"a radius past a million cells paints nothing", 0, 0,
       [](DrawContext& c) {
         draw_circle(c, {10, 5}, 2000000);
       },
       ""},
      {"a triangle of the whole 32-bit height fills only the grid's rows", 0, 0,
       [](DrawContext& c) {
         c.pen = false;
         c.fill = true;
         const CellPoint p[] = {{1, INT32_MIN}, {1, INT32_MAX}, {1, 0}};
         draw_triangle(c, p);
       },
       "1,0:_ 1,1:_ 1,2:_ 1,3:_ 1,4:_ 1,5:_ 1,6:_ 1,7:_ 1,8:_ 1,9:_ 1,10:_ 1,11:_"},
  };
  for (const auto& c : cases) {
    Canvas canvas(c.x, c.y);
    c.draw(canvas.ctx);
    EXPECT_EQ(painted(canvas.grid), c.expected) << c.what;
  }
}

// The cell at (12,4) is set before drawing, to show that a box without fill leaves its inner cells
// as they were.
TEST(DrawPrimitives, BoxColoursAndInnerCells) {
  Canvas canvas(10, 3);
  canvas.grid.at(12, 4).code = 'i';
  set_pen_color(canvas.ctx, 0x0000FF, false);  // red, packed with R in the low byte
  draw_box(canvas.ctx, {0, 0}, {4, 2});
  EXPECT_EQ(canvas.grid.at(10, 3).fg, rgb_to_256(0x0000FF));
  EXPECT_EQ(canvas.grid.at(12, 4), (ScreenCell{'i', 0, 0, 0})) << "inner cells are kept";

  // With a fill, the inner cells become blanks on the fill colour. The border cells keep their
  // line characters but take the fill as background and the pen as foreground.
  set_fill_color(canvas.ctx, 0xFF0000, false);
  draw_box(canvas.ctx, {0, 0}, {4, 2});
  EXPECT_EQ(canvas.grid.at(12, 4), (ScreenCell{' ', rgb_to_256(0xFF0000), 0, 0}));
  EXPECT_EQ(canvas.grid.at(10, 3),
            (ScreenCell{0x250C, rgb_to_256(0xFF0000), rgb_to_256(0x0000FF), 0}));
}

// Text is offset by the widget's cell, so {1,1} at widget (2,1) lands on (3,2). A font colour,
// once set, wins over any later pen colour. With no font colour and the pen off, text gets
// kDefaultColour.
TEST(DrawPrimitives, TextTakesTheFontColourOverThePen) {
  Canvas canvas(2, 1);
  const std::u32string ab = U"ab";
  set_pen_color(canvas.ctx, 0x00FF00, false);
  draw_text(canvas.ctx, {1, 1}, TextSource{nullptr, ab, {}}, 0);
  EXPECT_EQ(canvas.grid.at(3, 2), (ScreenCell{'a', 0, rgb_to_256(0x00FF00), 0}));
  const u32 blue = 0xFF0000;
  set_font_color(canvas.ctx, &blue);
  set_pen_color(canvas.ctx, 0x0000FF, false);
  draw_text(canvas.ctx, {0, 0}, TextSource{nullptr, ab, {}}, 0);
  EXPECT_EQ(canvas.grid.at(2, 1).fg, rgb_to_256(blue)) << "the font's colour stays";
  canvas.ctx.pen = false;
  set_font_color(canvas.ctx, nullptr);
  draw_text(canvas.ctx, {0, 3}, TextSource{nullptr, ab, {}}, 0);
  EXPECT_EQ(canvas.grid.at(2, 4).fg, kDefaultColour) << "no font colour, pen off";
}

}  // namespace
}  // namespace zel::gui
