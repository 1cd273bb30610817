// Grid painting of the kinds (kind_painters.h).
#include "view/backends/terminal/kind_painters.h"

#include <algorithm>

#include "view/backends/terminal/colours.h"

namespace zel::gui {

u32 box_outline_glyph(i64 c, i64 r, i64 left, i64 top, i64 right, i64 bottom, bool rounded) {
  // Corners are checked before edges. In a one-cell box all four corners coincide, so the top-left
  // glyph wins.
  if (c == left && r == top) return rounded ? 0x256D : 0x250C;
  if (c == right && r == top) return rounded ? 0x256E : 0x2510;
  if (c == left && r == bottom) return rounded ? 0x2570 : 0x2514;
  if (c == right && r == bottom) return rounded ? 0x256F : 0x2518;
  if (c == left || c == right) return 0x2502;
  if (r == top || r == bottom) return 0x2500;
  return 0;
}

void paint_border(CellGrid& grid, i32 x, i32 y, i32 w, i32 h, ClipRect visible,
                  const BorderStyle& style) {
  const i32 right = x + w - 1;
  const i32 bottom = y + h - 1;
  // The last column is the least of the box's right edge, the clip's exclusive right minus one and
  // the grid's last column.
  const i32 last_col = std::min({right, visible.right - 1, grid.width - 1});
  const i32 last_row = std::min({bottom, visible.bottom - 1, grid.height - 1});
  // Starting at the greatest of the box top, clip top and 0 skips rows off the grid.
  for (i32 r = std::max({y, visible.top, 0}); r <= last_row; ++r) {
    for (i32 c = std::max({x, visible.left, 0}); c <= last_col; ++c) {
      const u32 code = box_outline_glyph(c, r, x, y, right, bottom, style.rounded);
      if (code == 0) continue;
      const ScreenCell& cell = grid.at(c, r);
      // An uncoloured border keeps the cell's current foreground.
      put_glyph(grid, c, r, code, 1, style.coloured ? style.colour : cell.fg, cell.attrs);
    }
  }
}

void image_cells(std::span<const u32> pixels, i32 w, i32 h, bool true_colour,
                 std::span<ScreenCell> out) {
  // The alpha byte is dropped from the colour.
  auto colour = [true_colour](u32 argb) {
    const u32 rgb = argb & 0xFFFFFF;
    if (true_colour) return kTrueColour | rgb;
    // The palette conversion takes R in the low byte and 255 as fully transparent.
    const u32 r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
    // The bytes are swapped so red sits in the low byte.
    return rgb_to_256(r | g << 8 | b << 16);
  };
  for (i32 r = 0; r < h; ++r) {
    for (i32 c = 0; c < w; ++c) {
      // Cell row r takes pixel rows 2r and 2r+1. With w 3, r 1 and c 0, these are indices 6 and 9.
      const u32 top = pixels[static_cast<std::size_t>(2 * r * w + c)];
      const u32 bottom = pixels[static_cast<std::size_t>((2 * r + 1) * w + c)];
      ScreenCell& cell = out[static_cast<std::size_t>(r * w + c)];
      // Only the top pixel's alpha is tested; a transparent bottom pixel still gets a colour.
      cell = (top >> 24) == 0 ? ScreenCell{' ', 0, 0, 0}
                              : ScreenCell{0x2584, colour(top), colour(bottom), 0};
    }
  }
}

}  // namespace zel::gui
