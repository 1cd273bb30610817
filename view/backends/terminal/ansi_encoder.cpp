// The repaint writer: SGR sequences only where attributes or colours change between two
// written cells, a full rewrite byte for byte as the text UI has always written it, and the
// diff that moves to each changed run and writes only it.
#include "view/backends/terminal/ansi_encoder.h"

#include <cstdio>

#include "runtime/utf8_encoder.h"

namespace zel::gui {
namespace {

constexpr char kEsc = '\x1b';
constexpr u32 kReplacement = 0xFFFD;

// The basic table: foreground and background codes of indexes 0-17 (8 resets, 9 is default).
constexpr struct {
  u8 fg, bg;
} kTable[18] = {{30, 40}, {31, 41}, {32, 42}, {33, 43}, {34, 44}, {35, 45},
                {36, 46}, {37, 47}, {0, 0},   {39, 49}, {90, 100}, {91, 101},
                {92, 102}, {93, 103}, {94, 104}, {95, 105}, {96, 106}, {97, 107}};

void csi(std::string& out, const char* format, int n) {
  char buffer[32];
  const int length = std::snprintf(buffer, sizeof buffer, format, n);
  out.push_back(kEsc);
  out.append(buffer, static_cast<std::size_t>(length));
}

void sgr(std::string& out, const char* code) {
  out.push_back(kEsc);
  out.push_back('[');
  out.append(code);
  out.push_back('m');
}

// C0 and C1 controls (and code points no terminal can show) would move or reprogram the
// terminal: they are shown as the replacement character.
u32 visible_code(const ScreenCell& cell) {
  if (cell.attrs & kAttrMasked) return '*';
  const u32 code = cell.code;
  if (code == 0) return ' ';
  if (code < 32 || (code >= 127 && code < 160)) return kReplacement;
  if (code > static_cast<u32>(unicode::kMaxCodePoint) || (code >= 0xD800 && code < 0xE000)) {
    return kReplacement;
  }
  return code;
}

void put_char(std::string& out, const ScreenCell& cell) {
  u8 bytes[4];
  const i32 n = unicode::cp_to_utf8(static_cast<i32>(visible_code(cell)), bytes);
  out.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(n));
}

// One attribute switched on or off; the bold and dim switch-off is shared (ESC[22m).
void switch_attr(std::string& out, bool on, const char* on_code, const char* off_code) {
  sgr(out, on ? on_code : off_code);
}

}  // namespace

// Writes cells [from, to) of row r, `current` the terminal's attributes. The right half of a
// wide character is not written, as the character covers it; a masked character is one
// asterisk wide, so each of its further columns gets an asterisk of its own.
void write_cells(const CellGrid& grid, i32 r, i32 from, i32 to, ScreenCell& current,
                 std::string& out) {
  bool lead_masked = false;
  for (i32 c = from; c < to; ++c) {
    const ScreenCell& cell = grid.at(c, r);
    if (cell.attrs & kAttrContinuation) {
      if (lead_masked) out.push_back('*');
      continue;
    }
    lead_masked = (cell.attrs & kAttrMasked) != 0;
    emit_attributes(out, current, cell);
    current = cell;
    put_char(out, cell);
  }
}

void emit_color(std::string& out, u32 colour, bool foreground) {
  char code[24];
  const u32 value = colour & 0xFFFFFF;
  switch (colour_kind(colour)) {
    case 0:
      std::snprintf(code, sizeof code, "%s", foreground ? "39" : "49");
      break;
    case 1: {
      const u32 index = value < 18 ? value : 9;
      std::snprintf(code, sizeof code, "%u", foreground ? kTable[index].fg : kTable[index].bg);
      break;
    }
    case 2:
      std::snprintf(code, sizeof code, foreground ? "38;5;%u" : "48;5;%u", value & 0xFF);
      break;
    case 4:
      std::snprintf(code, sizeof code, foreground ? "38;2;%u;%u;%u" : "48;2;%u;%u;%u",
                    value >> 16 & 0xFF, value >> 8 & 0xFF, value & 0xFF);
      break;
    default:
      std::snprintf(code, sizeof code, "0");
  }
  sgr(out, code);
}

// Each change is its own sequence, in the order dim, reverse, bold, italic, strike,
// underline. ESC[22m ends bold and dim together, so after it the one that should stay on is
// switched on again.
void emit_attributes(std::string& out, const ScreenCell& from, const ScreenCell& to) {
  u32 shown = from.attrs;
  const u32 want = to.attrs;
  auto differs = [&](u32 bit) { return ((shown ^ want) & bit) != 0; };
  if (differs(kAttrDim)) {
    switch_attr(out, want & kAttrDim, "2", "22");
    if (!(want & kAttrDim)) shown &= ~kAttrBold;
    shown = (shown & ~kAttrDim) | (want & kAttrDim);
  }
  if (differs(kAttrReverse)) switch_attr(out, want & kAttrReverse, "7", "27");
  if (differs(kAttrBold)) {
    switch_attr(out, want & kAttrBold, "1", "22");
    if (!(want & kAttrBold) && (want & kAttrDim)) sgr(out, "2");
  }
  if (differs(kAttrItalic)) switch_attr(out, want & kAttrItalic, "3", "23");
  if (differs(kAttrStrike)) switch_attr(out, want & kAttrStrike, "9", "29");
  if (differs(kAttrUnderline)) switch_attr(out, want & kAttrUnderline, "4", "24");
  if (from.fg != to.fg) emit_color(out, to.fg, true);
  if (from.bg != to.bg) emit_color(out, to.bg, false);
}

void AnsiEncoder::encode(const CellGrid& grid, bool full_screen, const CaretPlace& caret,
                         std::string& out) {
  if (grid.width < 1 || grid.height < 1) return;
  const bool same_size = last_.width == grid.width && last_.height == grid.height;
  if (last_valid_ && same_size) {
    const std::size_t before = out.size();
    diff(grid, full_screen, out);
    const bool caret_moved = caret.shown != last_caret_.shown ||
                             (caret.shown && (caret.column != last_caret_.column ||
                                              caret.row != last_caret_.row));
    if (out.size() == before && !caret_moved) return;
  } else {
    full(grid, full_screen, out);
  }
  place_cursor(grid, caret, out);
  last_ = grid;
  last_valid_ = true;
  last_caret_ = caret;
}

void AnsiEncoder::full(const CellGrid& grid, bool full_screen, std::string& out) {
  if (full_screen) {
    out.append("\x1b[H");
  } else {
    out.push_back('\r');
    if (rendered_lines_ > 0) csi(out, "[%dA", rendered_lines_);
    out.append("\x1b[0J");
  }
  ScreenCell current;
  for (i32 r = 0; r < grid.height; ++r) {
    write_cells(grid, r, 0, grid.width, current, out);
    if (r + 1 < grid.height) {
      current.bg = kDefaultColour;
      out.append("\x1b[49m\r\n");
    }
  }
  emit_attributes(out, current, ScreenCell{});
  rendered_lines_ = grid.height - 1;
}

// The cursor is on row rendered_lines_ (a column unknown after a written run, so every move
// starts with CR inline).
void AnsiEncoder::move_to(i32 column, i32 row, bool full_screen, std::string& out) {
  if (full_screen) {
    char buffer[32];
    const int n = std::snprintf(buffer, sizeof buffer, "\x1b[%d;%dH", row + 1, column + 1);
    out.append(buffer, static_cast<std::size_t>(n));
  } else {
    out.push_back('\r');
    if (row < rendered_lines_) csi(out, "[%dA", rendered_lines_ - row);
    if (row > rendered_lines_) csi(out, "[%dB", row - rendered_lines_);
    if (column > 0) csi(out, "[%dC", column);
  }
  rendered_lines_ = row;
}

void AnsiEncoder::diff(const CellGrid& grid, bool full_screen, std::string& out) {
  ScreenCell current;
  bool wrote = false;
  for (i32 r = 0; r < grid.height; ++r) {
    i32 c = 0;
    while (c < grid.width) {
      if (grid.at(c, r) == last_.at(c, r)) {
        ++c;
        continue;
      }
      // A run starts on a character's own cell: a changed continuation starts at its lead.
      i32 start = c;
      while (start > 0 && (grid.at(start, r).attrs & kAttrContinuation)) --start;
      i32 end = c + 1;
      while (end < grid.width && !(grid.at(end, r) == last_.at(end, r))) ++end;
      // The run also covers the continuation cells of a wide character it ends on.
      while (end < grid.width && (grid.at(end, r).attrs & kAttrContinuation)) ++end;
      move_to(start, r, full_screen, out);
      write_cells(grid, r, start, end, current, out);
      wrote = true;
      c = end;
    }
  }
  if (wrote) emit_attributes(out, current, ScreenCell{});
}

// As after a full rewrite: at the caret's cell when one is shown, else on the last row.
void AnsiEncoder::place_cursor(const CellGrid& grid, const CaretPlace& caret, std::string& out) {
  if (!caret.shown) {
    if (rendered_lines_ != grid.height - 1) {
      out.push_back('\r');
      if (rendered_lines_ < grid.height - 1) {
        csi(out, "[%dB", grid.height - 1 - rendered_lines_);
      } else {
        csi(out, "[%dA", rendered_lines_ - (grid.height - 1));
      }
    }
    rendered_lines_ = grid.height - 1;
    return;
  }
  out.push_back('\r');
  const i32 up = rendered_lines_ - caret.row;
  if (up > 0) csi(out, "[%dA", up);
  if (up < 0) csi(out, "[%dB", -up);
  if (caret.column > 0) csi(out, "[%dC", caret.column);
  rendered_lines_ = caret.row;
}

}  // namespace zel::gui
