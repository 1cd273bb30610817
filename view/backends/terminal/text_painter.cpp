// Text painting (text_painter.h).
#include "view/backends/terminal/text_painter.h"

#include <algorithm>
#include <climits>

#include "datatypes/string.h"
#include "view/backends/terminal/colours.h"
#include "view/backends/terminal/facet_readers.h"
#include "view/backends/terminal/text_measure.h"

namespace zel::gui {
namespace {

// The low 12 attribute bits without continuation, so style flags never mark a cell as a right
// half.
constexpr u32 kAttributeBits = 0xFFF & ~kAttrContinuation;

i32 width_of(u32 code) { return char_width(static_cast<i32>(code)); }

// A write starting at column x cuts a double-width character whose right half is there: its
// left half is blanked.
void cut_left(CellGrid& grid, i32 x, i32 y) {
  if (x > 0 && x < grid.width && (grid.at(x, y).attrs & kAttrContinuation)) {
    // The write covers the right half, so the left half at x - 1 is blanked.
    grid.at(x - 1, y).code = 0;
  }
}

// A write ending before column x cuts a double-width character whose left half it covered: the
// right half at x is blanked.
void cut_right(CellGrid& grid, i32 x, i32 y) {
  if (x > 0 && x < grid.width && (grid.at(x, y).attrs & kAttrContinuation)) {
    ScreenCell& right = grid.at(x, y);
    // The right half loses its continuation mark and is blanked.
    right.attrs &= ~kAttrContinuation;
    right.code = 0;
  }
}

}  // namespace

i32 TextSource::size() const {
  // A string wins over codes, and codes win over cells.
  if (string != nullptr) return string::abs_length_q(string) - static_cast<i32>(string->data1);
  if (!codes.empty()) return static_cast<i32>(codes.size());
  return static_cast<i32>(cells.size());
}

u32 TextSource::at(i32 i) const {
  if (string != nullptr) return string::char_at(string, static_cast<i32>(string->data1) + i);
  if (!codes.empty()) return codes[static_cast<std::size_t>(i)];
  return cells[static_cast<std::size_t>(i)].code;
}

void put_glyph(CellGrid& grid, i32 x, i32 y, u32 code, i32 width, u32 fg, u32 attrs,
               const u32* bg) {
  // Zero-width glyphs and positions outside the grid write nothing.
  if (width <= 0 || !grid.contains(x, y)) return;
  // Neighbouring wide characters that this write would split are cut first.
  cut_left(grid, x, y);
  cut_right(grid, x + width, y);
  ScreenCell& cell = grid.at(x, y);
  cell.code = code;
  cell.fg = fg;
  cell.attrs = attrs & ~kAttrContinuation;
  // The background is changed only when one is given.
  if (bg != nullptr) cell.bg = *bg;
  // The glyph's right halves are marked as continuation, clipped at the grid's right edge.
  for (i32 k = 1; k < width && x + k < grid.width; ++k) {
    ScreenCell& right = grid.at(x + k, y);
    right.code = 0;
    right.attrs = kAttrContinuation;
  }
}

void fill_rect(CellGrid& grid, ClipRect rect, u32 bg) {
  // The rectangle is clamped to the grid before filling.
  const i32 left = std::max(rect.left, 0), top = std::max(rect.top, 0);
  const i32 right = std::min(rect.right, grid.width), bottom = std::min(rect.bottom, grid.height);
  for (i32 y = top; y < bottom && left < right; ++y) {
    cut_left(grid, left, y);
    cut_right(grid, right, y);
    for (i32 x = left; x < right; ++x) {
      ScreenCell& cell = grid.at(x, y);
      cell.code = ' ';
      cell.bg = bg;
      cell.attrs &= ~kAttrContinuation;
    }
  }
}

void apply_sgr(ScreenCell& cell, u32 n) {
  // Indexed by SGR code; code 6 sets nothing.
  static constexpr u32 kBit[10] = {0,         kAttrBold,  kAttrDim,    kAttrItalic, kAttrUnderline,
                                   kAttrBlink, 0,          kAttrReverse, kAttrHidden, kAttrStrike};
  if (n == 0) {
    // SGR 0 resets both colours and all attributes.
    cell.fg = cell.bg = kDefaultColour;
    cell.attrs = 0;
  } else if (n <= 9) {
    cell.attrs |= kBit[n];
  } else if (n >= 21 && n <= 29) {
    // Codes 21 to 29 clear the bits that 1 to 9 set.
    cell.attrs &= ~kBit[n - 20];
  } else if ((n >= 30 && n <= 37) || n == 39) {
    // 39 and 49 give table index 9.
    cell.fg = kTableColour | (n - 30);
  } else if ((n >= 40 && n <= 47) || n == 49) {
    cell.bg = kTableColour | (n - 40);
  } else if (n >= 90 && n <= 97) {
    // Bright codes 90 to 97 give table indices 10 to 17.
    cell.fg = kTableColour | (n - 80);
  } else if (n >= 100 && n <= 107) {
    cell.bg = kTableColour | (n - 90);
  }
}

// A state machine over the characters after ESC: up to three parameters, `m` applying them,
// cursor and erase finals consumed without effect, any other character ending the sequence.
i32 parse_escape(const TextSource& text, i32 i, ScreenCell& cell) {
  const i32 end = text.size();
  // Not a CSI sequence: 0 is taken and the ESC is painted as a character.
  if (i + 1 >= end || text.at(i + 1) != '[') return 0;
  u32 p[3] = {0, 0, 0};
  // Odd states await a parameter's first digit and even states read further digits; states 1 and 2
  // fill p[0], 3 and 4 fill p[1], and 5 and 6 fill p[2].
  int state = 1;
  i32 k = i + 2;
  auto group = [&] {
    // 38;5;n and 48;5;n select palette colour n for the foreground or the background.
    if ((p[0] == 38 || p[0] == 48) && p[1] == 5) {
      (p[0] == 38 ? cell.fg : cell.bg) = kPaletteColour | (p[2] & 0xFF);
    } else {
      for (u32 q : p) apply_sgr(cell, q);
    }
  };
  while (k < end) {
    const u32 ch = text.at(k++);
    const bool digit = ch >= '0' && ch <= '9';
    const int slot = state <= 2 ? 0 : state <= 4 ? 1 : 2;
    if (digit) {
      // Digits accumulate modulo 65535.
      p[slot] = (state % 2 == 1 ? 0 : p[slot] * 10 % 65535) + (ch - '0');
      p[slot] %= 65535;
      if (state % 2 == 1) ++state;
      continue;
    }
    if (ch == ';') {
      // A semicolon after the first or second parameter moves to the next slot; after the third,
      // the group is applied and a new one begins.
      if (state == 2 || state == 4) ++state;
      else if (state == 6) {
        group();
        p[0] = p[1] = p[2] = 0;
        state = 1;
      }
      continue;
    }
    if (ch == 'm') {
      // m applies the parameters read so far.
      if (state == 2) apply_sgr(cell, p[0]);
      if (state == 4) {
        apply_sgr(cell, p[0]);
        apply_sgr(cell, p[1]);
      }
      if (state == 6) group();
    }
    // Any other character, m included, ends the sequence and is consumed.
    break;
  }
  // Example: ESC [ 1 m starting at i returns 4, having applied bold to the pen.
  return k - i;
}

void paint_text(CellGrid& grid, const TextSource& text, i32 x, i32 y, ClipRect clip,
                const TextStyle& style) {
  clip.right = std::min(clip.right, grid.width);
  clip.bottom = std::min(clip.bottom, grid.height);
  const bool wrap = (style.para & kParaWrap) != 0;
  const bool styled = text.styled();
  // Escape sequences are parsed only in unstyled text.
  const bool escapes = !styled && (style.flags & kStyleEscapes) != 0;
  const i32 n = text.size();
  i32 i = 0;
  i32 col = x;
  i32 row = y;
  // Rows above the clip are walked without painting, following line feeds and, when wrapping, the
  // clip's right edge.
  for (; i < n && row < clip.top; ++i) {
    const u32 ch = text.at(i);
    if (ch == '\n') {
      ++row;
      col = x;
    } else {
      col += width_of(ch);
      if (wrap && col >= clip.right) {
        ++row;
        col = x;
      }
    }
  }
  const i32 left = std::max(clip.left, x);
  row = std::max(clip.top, row);
  col = x;
  // The pen starts from the style's colour and attributes, and escape sequences change it as
  // painting goes on.
  ScreenCell pen{0, kDefaultColour, style.fg, style.flags & kAttributeBits};
  while (i < n && row < clip.bottom) {
    const u32 ch = text.at(i);
    if (escapes && ch == 27) {
      const i32 taken = parse_escape(text, i, pen);
      if (taken > 0) {
        i += taken;
        continue;
      }
    }
    if (ch == '\n') {
      ++row;
      col = x;
      ++i;
      continue;
    }
    const i32 w = width_of(ch);
    // Columns left of the clip, and zero-width characters, advance the walk but paint nothing.
    if (col < left || w == 0) {
      col += w;
      ++i;
      continue;
    }
    if (col + w <= clip.right) {
      if (styled) {
        const ScreenCell& c = text.cells[static_cast<std::size_t>(i)];
        // A styled cell keeps its own colours; the style's attribute flags are added to them.
        put_glyph(grid, col, row, c.code, w, c.fg, c.attrs | (style.flags & kAttributeBits),
                  &c.bg);
      } else {
        put_glyph(grid, col, row, ch, w, pen.fg, pen.attrs);
      }
      col += w;
      ++i;
    } else if (wrap) {
      ++row;
      col = x;
      if (x + w > clip.right) ++i;  // wider than the whole line: it never fits
    } else {
      while (i < n && text.at(i) != '\n') ++i;
    }
  }
}

WrapExtent wrap_extent(const TextSource& text, i32 limit) {
  // A limit of zero or less means unlimited.
  if (limit <= 0) limit = INT_MAX;
  WrapExtent e;
  i32 line = 0;
  const i32 n = text.size();
  for (i32 i = 0; i < n; ++i) {
    const u32 ch = text.at(i);
    if (ch == '\n') {
      ++e.lines;
      e.width = std::max(e.width, line);
      line = 0;
      continue;
    }
    const i32 cw = width_of(ch);
    line += cw;
    // A character that passes the limit starts a new line and is measured again there.
    if (line > limit) {
      ++e.lines;
      line -= cw;
      e.width = std::max(e.width, line);
      // A character wider than the whole limit ends the measurement.
      if (line <= 0) return e;
      line = 0;
      // Example: limit 3 on "abcd" gives width 3 and 2 lines.
      --i;
    }
  }
  e.width = std::max(e.width, line);
  return e;
}

ClipRect align_text(const TextSource& text, i32 w, i32 h, u32 para) {
  // With no paragraph flags the box's own size is used, so the offset stays 0.
  WrapExtent e{w, h};
  if (para != 0) e = wrap_extent(text, w);
  i32 dx = 0, dy = 0;
  // Example: width 10 with text 4 wide gives dx 3 when centred and 6 when right-aligned.
  if (e.width < w) dx = para & kParaCenter ? (w - e.width) / 2 : para & kParaRight ? w - e.width : 0;
  if (e.lines < h) dy = para & kParaMiddle ? (h - e.lines) / 2 : para & kParaBottom ? h - e.lines : 0;
  return {dx, dy, dx + e.width, dy + e.lines};
}

}  // namespace zel::gui
