// The repaint writer byte for byte: full rewrites of small grids, SGR changes between cells,
// the caret placement, and the diff's runs (the diff against a real emulator is in
// tests/view/diff_renderer_pyte_test.py).
#include <gtest/gtest.h>

#include "view/backends/terminal/ansi_encoder.h"

namespace zel::gui {
namespace {

constexpr u32 kBold = kAttrBold, kDim = kAttrDim;

CellGrid grid_of(i32 w, i32 h) {
  CellGrid g;
  g.resize(w, h);
  return g;
}

std::string paint(AnsiEncoder& e, const CellGrid& g, CaretPlace caret = {}, bool full = false) {
  std::string out;
  e.encode(g, full, caret, out);
  return out;
}

// The first paint of a 3 by 2 window returns to column 0, erases to the end of the screen with
// ESC[0J, writes three blanks per row, and resets the background with ESC[49m before the line
// break. rendered_lines() is then 1, which is the number of rows the cursor sits below the
// window's top.
TEST(AnsiEncoder, BlankInlineWindowFirstAndSecondRepaint) {
  AnsiEncoder e;
  const CellGrid g = grid_of(3, 2);
  EXPECT_EQ(paint(e, g), "\r\x1b[0J   \x1b[49m\r\n   ");
  EXPECT_EQ(e.rendered_lines(), 1);
  e.invalidate();
  // After invalidate() the rewrite begins by climbing those rendered lines (ESC[1A for one) before
  // erasing. The encoder keeps the last screen it wrote, so the next identical paint writes
  // nothing, and turning on full mode alone does not force a rewrite.
  EXPECT_EQ(paint(e, g).substr(0, 9), "\r\x1b[1A\x1b[0J");
  EXPECT_EQ(paint(e, g), "") << "an unchanged repaint writes nothing";
  EXPECT_EQ(paint(e, g, {}, true).size(), 0u);
}

// ScreenCell fields are in the order code, bg, fg, attrs. The top byte of a colour selects its
// kind: 2 is a palette index, written as 38;5;n; 4 is true colour, so 0x102030 is written as
// 48;2;16;32;48; an unknown kind writes ESC[0m. Bold and dim are both switched off by SGR 22, so
// leaving one of them switches it back on. Control codes and DEL become U+FFFD, masked cells
// become '*', and a continuation cell writes nothing of its own.
TEST(AnsiEncoder, CellSequences) {
  const struct {
    const char* what;
    ScreenCell a, b;
    const char* expected;
  } cases[] = {
      {"table 17 foreground", {'x', 0, kTableColour | 17, 0}, {}, "\x1b[97mx\x1b[39m "},
      {"table 16 background", {'x', kTableColour | 16, 0, 0}, {}, "\x1b[106mx\x1b[49m "},
      {"palette 196", {'x', 0, 2u << 24 | 196, 0}, {}, "\x1b[38;5;196mx\x1b[39m "},
      {"true colour bg", {'x', 4u << 24 | 0x102030, 0, 0}, {}, "\x1b[48;2;16;32;48mx\x1b[49m "},
      {"unknown kind", {'x', 0, 3u << 24, 0}, {}, "\x1b[0mx\x1b[39m "},
      {"bold then plain", {'x', 0, 0, kBold}, {'y', 0, 0, 0}, "\x1b[1mx\x1b[22my"},
      {"bold dim then dim", {'x', 0, 0, kBold | kDim}, {'y', 0, 0, kDim},
       "\x1b[2m\x1b[1mx\x1b[22m\x1b[2my\x1b[22m"},
      {"dim bold then bold", {'x', 0, 0, kBold | kDim}, {'y', 0, 0, kBold},
       "\x1b[2m\x1b[1mx\x1b[22m\x1b[1my\x1b[22m"},
      {"reverse italic strike underline",
       {'x', 0, 0, kAttrReverse | kAttrItalic | kAttrStrike | kAttrUnderline}, {},
       "\x1b[7m\x1b[3m\x1b[9m\x1b[4mx\x1b[27m\x1b[23m\x1b[29m\x1b[24m "},
      {"masked", {'s', 0, 0, kAttrMasked}, {'t', 0, 0, kAttrMasked}, "**"},
      {"controls", {27, 0, 0, 0}, {0x9B, 0, 0, 0}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"DEL and blank", {127, 0, 0, 0}, {0, 0, 0, 0}, "\xEF\xBF\xBD "},
      {"wide character", {0x4E2D, 0, 0, 0}, {0, 0, 0, kAttrContinuation}, "\xE4\xB8\xAD"},
      {"masked wide character", {0x4E2D, 0, 0, kAttrMasked}, {0, 0, 0, kAttrContinuation},
       "**"},
  };
  // A fresh encoder for each case makes every output a first paint, so each one begins with the
  // erase prefix.
  for (const auto& c : cases) {
    AnsiEncoder e;
    CellGrid g = grid_of(2, 1);
    g.at(0, 0) = c.a;
    g.at(1, 0) = c.b;
    EXPECT_EQ(paint(e, g), std::string("\r\x1b[0J") + c.expected) << c.what;
  }
}

// The caret is placed after the rows are written. From the last row of 3, column 5 of row 0 is two
// rows up and five columns right. rendered_lines() then counts from the caret's row, which gives
// 0.
TEST(AnsiEncoder, CaretPlacement) {
  AnsiEncoder e;
  const CellGrid g = grid_of(8, 3);
  const std::string out = paint(e, g, {true, 5, 0});
  EXPECT_EQ(out.substr(out.size() - 9), "\r\x1b[2A\x1b[5C");
  EXPECT_EQ(e.rendered_lines(), 0);
  // The caret moving alone writes only the cursor movement.
  EXPECT_EQ(paint(e, g, {true, 2, 1}), "\r\x1b[1B\x1b[2C");
  EXPECT_EQ(paint(e, g, {true, 2, 1}), "");
}

// Full-screen mode positions with ESC[H and does not erase.
TEST(AnsiEncoder, FullScreenStartsAtHome) {
  AnsiEncoder e;
  EXPECT_EQ(paint(e, grid_of(2, 1), {}, true), "\x1b[H  ");
}

// Changed cells are reached by relative moves from the cursor's last row. In the case below,
// ESC[2A reaches row 0 and ESC[4C reaches column 4. The bold switch-off is only written before the
// next cell, 'c'. In full mode the jump uses 1-based absolute coordinates, so (9,1) becomes
// ESC[2;10H, and the output ends back on the last row.
TEST(AnsiEncoder, DiffWritesOnlyChangedRuns) {
  AnsiEncoder e;
  CellGrid g = grid_of(10, 3);
  paint(e, g);  // cursor on row 2
  g.at(4, 0) = {'a', 0, 0, 0};
  g.at(5, 0) = {'b', 0, 0, kBold};
  g.at(0, 2) = {'c', 0, 0, 0};
  EXPECT_EQ(paint(e, g), "\r\x1b[2A\x1b[4Ca\x1b[1mb\r\x1b[2B\x1b[22mc");
  g.at(9, 1) = {'d', 0, 0, 0};
  EXPECT_EQ(paint(e, g, {}, true), "\x1b[2;10Hd\r\x1b[1B");
}

// A change to the continuation cell alone rewrites the wide character from its lead in column 1.
// The continuation's new palette colour produces no SGR because that cell is never written itself.
TEST(AnsiEncoder, DiffRewritesAWideCharacterFromItsLead) {
  AnsiEncoder e;
  CellGrid g = grid_of(4, 1);
  g.at(1, 0) = {0x4E2D, 0, 0, 0};
  g.at(2, 0) = {0, 0, 0, kAttrContinuation};
  paint(e, g);
  g.at(2, 0) = {0, 0, 2u << 24 | 9, kAttrContinuation};
  EXPECT_EQ(paint(e, g), "\r\x1b[1C\xE4\xB8\xAD");
}

}  // namespace
}  // namespace zel::gui
