// A group box's border (square, rounded, one cell wide, coloured, clipped) and image cells from
// pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "view/backends/terminal/colours.h"
#include "view/backends/terminal/kind_painters.h"

namespace zel::gui {
namespace {

// The grid as text, '.' for a blank cell.
std::u32string rows(const CellGrid& g) {
  std::u32string s;
  for (i32 y = 0; y < g.height; ++y) {
    for (i32 x = 0; x < g.width; ++x) {
      const u32 c = g.at(x, y).code;
      s += c == 0 ? U'.' : static_cast<char32_t>(c);
    }
    s += U'|';
  }
  return s;
}

TEST(KindPainters, GroupBoxBorders) {
  const struct {
    const char* what;
    i32 w, h;
    ClipRect visible;
    BorderStyle style;
    std::u32string expected;
  } cases[] = {
      {"square, inner cells kept", 5, 3, {0, 0, 9, 9}, {}, U"┌───┐|│.i.│|└───┘|"},
      {"rounded", 5, 3, {0, 0, 9, 9}, {true, false, 0}, U"╭───╮|│.i.│|╰───╯|"},
      {"one cell wide", 1, 3, {0, 0, 9, 9}, {}, U"┌....|│.i..|└....|"},
      {"clipped on the right and bottom", 5, 3, {0, 0, 3, 2}, {}, U"┌──..|│.i..|.....|"},
  };
  for (const auto& c : cases) {
    CellGrid g;
    g.resize(5, 3);
    g.at(2, 1).code = 'i';
    paint_border(g, 0, 0, c.w, c.h, c.visible, c.style);
    EXPECT_TRUE(rows(g) == c.expected) << c.what;
  }
  CellGrid g;
  g.resize(3, 3);
  g.at(0, 0).bg = kTableColour | 4;
  paint_border(g, 0, 0, 3, 3, {0, 0, 3, 3}, {false, true, kPaletteColour | 9});
  EXPECT_EQ(g.at(0, 0), (ScreenCell{0x250C, kTableColour | 4, kPaletteColour | 9, 0}));
  EXPECT_EQ(g.at(1, 1).fg, kDefaultColour);
}

TEST(KindPainters, ImageCells) {
  // 2 x 1 cells from 2 x 2 pixels: a transparent top pixel over an opaque one, and red over blue.
  const std::vector<u32> pixels = {0x00FFFFFF, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
  std::vector<ScreenCell> cells(2);
  image_cells(pixels, 2, 1, true, cells);
  EXPECT_EQ(cells[0], (ScreenCell{' ', 0, 0, 0}));
  EXPECT_EQ(cells[1], (ScreenCell{0x2584, kTrueColour | 0xFF0000, kTrueColour | 0x0000FF, 0}));
  image_cells(pixels, 2, 1, false, cells);
  EXPECT_EQ(cells[1], (ScreenCell{0x2584, kPaletteColour | 196, kPaletteColour | 21, 0}));
}

}  // namespace
}  // namespace zel::gui
