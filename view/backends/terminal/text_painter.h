// Putting text into the cell grid: strings or prepared styled cells laid into a clip rectangle
// line by line, with optional wrapping, double-width characters and, on request, SGR escape
// sequences embedded in the text; the measure of a text wrapped at a column limit; the
// alignment of a text in a box; filling a rectangle with a background.
//
// Invariants kept in the grid: a double-width character's right cell carries the continuation
// mark and nothing else is written there; writing any cell clears its continuation mark, and
// overwriting either half of a double-width character blanks its other half; a zero-width
// character takes no cell. Nothing is written outside the clip rectangle or the grid.
#pragma once
#include <span>
#include <string_view>

#include "runtime/cell.h"
#include "view/backends/terminal/screen_cell.h"

namespace zel::gui {

// Style bits beyond the attributes: interpret escapes in a string; leave out the face text.
inline constexpr u32 kStyleEscapes = 0x1000;
inline constexpr u32 kStyleNoFaceText = 0x2000;

struct TextStyle {
  u32 flags = 0;  // attribute bits of every painted cell, plus kStyleEscapes
  u32 para = 0;   // paragraph bits (facet_readers.h); kParaWrap wraps at the clip's right
  u32 fg = kDefaultColour;
  u32 bg = kDefaultColour;
};

// Left, top inclusive; right, bottom exclusive.
struct ClipRect {
  i32 left = 0, top = 0, right = 0, bottom = 0;
};

// What is painted: a string! from its position, code points, or styled cells. A string is
// read in place: the painter allocates nothing, so its address stays valid while it runs.
struct TextSource {
  const Cell* string = nullptr;
  std::u32string_view codes;
  std::span<const ScreenCell> cells;

  i32 size() const;
  u32 at(i32 i) const;
  bool styled() const { return string == nullptr && codes.empty() && !cells.empty(); }
};

// Writes one character of display width `width` (0 writes nothing) at (x, y) with the grid's
// invariants kept. The background stays unless `bg` is given.
void put_glyph(CellGrid& grid, i32 x, i32 y, u32 code, i32 width, u32 fg, u32 attrs,
               const u32* bg = nullptr);

void fill_rect(CellGrid& grid, ClipRect rect, u32 bg);

// One SGR parameter applied to the foreground, background and attributes of `cell`.
void apply_sgr(ScreenCell& cell, u32 n);
// Reads the escape sequence at `text[i]` (an ESC) into `cell` and answers the characters it
// took, 0 when it is no CSI.
i32 parse_escape(const TextSource& text, i32 i, ScreenCell& cell);

void paint_text(CellGrid& grid, const TextSource& text, i32 x, i32 y, ClipRect clip,
                const TextStyle& style);

struct WrapExtent {
  i32 width = 0;
  i32 lines = 1;
};
// The widest line and the line count of the text wrapped by character at `limit` columns
// (0: no limit).
WrapExtent wrap_extent(const TextSource& text, i32 limit);

// The text's place (dx, dy, dx + width, dy + lines) in a box of w x h by the paragraph bits.
ClipRect align_text(const TextSource& text, i32 w, i32 h, u32 para);

}  // namespace zel::gui
