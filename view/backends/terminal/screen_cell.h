// What the terminal shows, as data: one screen cell per terminal column and row of the active
// window, and the grid of them the painters write and the encoder turns into bytes.
//
// Invariants: a cell with the continuation mark sits right of a double-width character's cell
// and is never written to the terminal itself; a grid holds exactly width x height cells.
#pragma once
#include <vector>

#include "runtime/arena.h"

namespace zel::gui {

// Attribute bits of a cell; other bits are carried but not written.
inline constexpr u32 kAttrBlink = 0x1;
inline constexpr u32 kAttrBold = 0x2;
inline constexpr u32 kAttrDim = 0x4;
inline constexpr u32 kAttrReverse = 0x8;
inline constexpr u32 kAttrUnderline = 0x10;
inline constexpr u32 kAttrStrike = 0x40;
inline constexpr u32 kAttrItalic = 0x100;
inline constexpr u32 kAttrHidden = 0x200;
inline constexpr u32 kAttrContinuation = 0x400;
inline constexpr u32 kAttrMasked = 0x800;

// A cell colour: the kind in bits 24-31, the colour in bits 0-23. Kind 0 is the terminal's
// default colour, 1 an index of the 18-entry basic table, 2 an xterm palette index, 4 a true
// colour (R in bits 16-23).
inline constexpr u32 kDefaultColour = 0;
inline constexpr u32 kTableColour = 1u << 24;
inline constexpr u32 colour_kind(u32 colour) { return colour >> 24; }

struct ScreenCell {
  u32 code = 0;  // 0 is a blank, written as a space
  u32 bg = kDefaultColour;
  u32 fg = kDefaultColour;
  u32 attrs = 0;
  bool operator==(const ScreenCell&) const = default;
};
static_assert(sizeof(ScreenCell) == 16);

struct CellGrid {
  i32 width = 0;
  i32 height = 0;
  std::vector<ScreenCell> cells;

  void resize(i32 w, i32 h) {
    width = w;
    height = h;
    cells.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), ScreenCell{});
  }
  void clear() { cells.assign(cells.size(), ScreenCell{}); }
  bool contains(i32 x, i32 y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  ScreenCell& at(i32 x, i32 y) { return cells[static_cast<std::size_t>(y) * width + x]; }
  const ScreenCell& at(i32 x, i32 y) const {
    return cells[static_cast<std::size_t>(y) * width + x];
  }
};

}  // namespace zel::gui
