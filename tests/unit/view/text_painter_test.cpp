// Text painting into the cell grid: clipping and wrapping, wide and zero-width characters, the
// escape parser, the wrap measure and alignment.
#include <gtest/gtest.h>

#include <string>

#include "view/backends/terminal/colours.h"
#include "view/backends/terminal/facet_readers.h"
#include "view/backends/terminal/text_painter.h"

namespace zel::gui {
namespace {

// U+4E2D takes two columns; row() prints it as 'W' and its right half as '>'.
constexpr u32 kWide = 0x4E2D;  // two columns

// Row y as text: '.' blank, '>' continuation, other code points as themselves (ASCII only).
std::string row(const CellGrid& g, i32 y) {
  std::string s;
  for (i32 x = 0; x < g.width; ++x) {
    const ScreenCell& c = g.at(x, y);
    // The continuation test comes first, so a wide character's right half reads '>' whatever its
    // code. A code of 0 reads '.', and any other code is narrowed to a char, so only ASCII reads
    // back as itself.
    s += c.attrs & kAttrContinuation ? '>' : c.code == 0 ? '.' : c.code == kWide ? 'W'
                                                                  : static_cast<char>(c.code);
  }
  return s;
}

// Each call starts from a fresh w x h grid (6x3 by default). The text comes from a TextSource with
// no styled cells, so every character takes the plain style given here.
CellGrid paint(std::u32string_view text, i32 x, i32 y, ClipRect clip, TextStyle style = {},
               i32 w = 6, i32 h = 3) {
  CellGrid g;
  g.resize(w, h);
  paint_text(g, TextSource{nullptr, text, {}}, x, y, clip, style);
  return g;
}

TEST(TextPainter, ClipWrapAndWideCharacters) {
  // Only the second member is set, to kParaWrap, so only these cases wrap; the others drop what
  // passes the clip's right edge.
  const TextStyle wrap{0, kParaWrap, 0, 0};
  const struct {
    const char* what;
    std::u32string text;
    i32 x, y;
    ClipRect clip;
    TextStyle style;
    const char* rows[3];
  } cases[] = {
      {"wrap in one column", U"ab", 0, 0, {0, 0, 1, 3}, wrap, {"a.....", "b.....", "......"}},
      {"no wrap drops the rest", U"ab", 0, 0, {0, 0, 1, 3}, {}, {"a.....", "......", "......"}},
      {"wide at the last column wraps whole", U"a\u4E2D", 0, 0, {0, 0, 2, 3}, wrap,
       {"a.....", "W>....", "......"}},
      {"wide at the last column dropped", U"a\u4E2D", 0, 0, {0, 0, 2, 3}, {},
       {"a.....", "......", "......"}},
      {"lines above the clip are skipped", U"1\n2\n3\n4", 0, -2, {0, 0, 6, 3}, {},
       {"3.....", "4.....", "......"}},
      {"left of the clip", U"abcd", -2, 0, {0, 0, 6, 3}, {}, {"cd....", "......", "......"}},
      {"zero-width takes no cell", U"e\u0301x", 0, 0, {0, 0, 6, 3}, {},
       {"ex....", "......", "......"}},
      {"line feed returns to x", U"ab\ncd", 2, 1, {0, 0, 6, 3}, {},
       {"......", "..ab..", "..cd.."}},
  };
  for (const auto& c : cases) {
    const CellGrid g = paint(c.text, c.x, c.y, c.clip, c.style);
    for (i32 y = 0; y < 3; ++y) EXPECT_EQ(row(g, y), c.rows[y]) << c.what << " row " << y;
  }
}

// Starting from "W>W>", painting 'x' over column 1 (the first character's right half) blanks its
// lead at column 0. Painting 'y' over column 2 (the second character's lead) blanks its right half
// at column 3.
TEST(TextPainter, OverwritingHalfAWideCharacterBlanksTheOtherHalf) {
  CellGrid g = paint(U"\u4E2D\u4E2D", 0, 0, {0, 0, 6, 1});
  EXPECT_EQ(row(g, 0), "W>W>..");
  paint_text(g, TextSource{nullptr, U"x", {}}, 1, 0, {0, 0, 6, 1}, {});
  EXPECT_EQ(row(g, 0), ".xW>..");
  paint_text(g, TextSource{nullptr, U"y", {}}, 2, 0, {0, 0, 6, 1}, {});
  EXPECT_EQ(row(g, 0), ".xy...");
  // fill_rect writes a space code into the filled cell, not 0, though row() would show either as a
  // blank.
  fill_rect(g, {0, 0, 1, 1}, kTableColour | 4);
  EXPECT_EQ(g.at(0, 0).code, u32(' '));
}

TEST(TextPainter, Escapes) {
  // The style turns escapes on and adds underline, so underline is expected on the first cell
  // unless the text's own reset clears it.
  const TextStyle esc{kStyleEscapes | kAttrUnderline, 0, 0, 0};
  const struct {
    const char* what;
    std::u32string text;
    u32 fg, attrs;  // of the first cell
    const char* first_row;
  } cases[] = {
      {"bold red", U"\x1b[1;31mx", kTableColour | 1, kAttrBold | kAttrUnderline, "x....."},
      {"palette", U"\x1b[38;5;196mx", kPaletteColour | 196, kAttrUnderline, "x....."},
      {"reset clears the style's own bits", U"\x1b[0mx", 0, 0, "x....."},
      {"four parameters", U"\x1b[1;31;42;4mx", kTableColour | 1, kAttrBold | kAttrUnderline,
       "x....."},
      {"bright", U"\x1b[97mx", kTableColour | 17, kAttrUnderline, "x....."},
      {"not a CSI", U"\x1b(x", 0, kAttrUnderline, "\x1b(x..."},
      {"cursor moves consumed", U"\x1b[2Ax", 0, kAttrUnderline, "x....."},
      {"cut off", U"ab\x1b[3", 0, kAttrUnderline, "ab...."},
  };
  // Traces: "ESC[1;31m" adds bold and table colour 1 to the style's underline. "ESC[97m" gives
  // table index 17. "ESC[0m" clears even the style's underline. "ESC(" is no CSI, so the ESC and
  // the next two characters are painted as text. A sequence cut off at the end ("ab ESC[3") paints
  // nothing of itself.
  for (const auto& c : cases) {
    const CellGrid g = paint(c.text, 0, 0, {0, 0, 6, 3}, esc);
    EXPECT_EQ(row(g, 0), c.first_row) << c.what;
    EXPECT_EQ(g.at(0, 0).fg, c.fg) << c.what;
    EXPECT_EQ(g.at(0, 0).attrs, c.attrs) << c.what;
  }
  // Without the escapes bit an ESC is an ordinary character.
  EXPECT_EQ(row(paint(U"\x1b[1mx", 0, 0, {0, 0, 6, 1}), 0), "\x1b[1mx.");
}

TEST(TextPainter, StyledCellsKeepTheirColours) {
  const ScreenCell cells[] = {{'a', kTableColour | 2, kTableColour | 3, kAttrBold},
                              {kWide, 0, 0, 0}};
  CellGrid g;
  g.resize(4, 1);
  // The cells come as a span instead of text. The style's reverse bit is ORed into each cell's own
  // attributes, and the cell keeps its own fg and bg. The wide cell still gets its continuation
  // half.
  paint_text(g, TextSource{nullptr, {}, cells}, 0, 0, {0, 0, 4, 1}, {kAttrReverse, 0, 0, 0});
  EXPECT_EQ(g.at(0, 0), (ScreenCell{'a', kTableColour | 2, kTableColour | 3,
                                    kAttrBold | kAttrReverse}));
  EXPECT_EQ(row(g, 0), "aW>.");
}

TEST(TextPainter, WrapExtentAndAlignment) {
  const struct {
    std::u32string text;
    i32 limit, width, lines;
  } extents[] = {
      {U"aaaaaaaaaa", 4, 4, 3}, {U"\u4E2D", 1, 0, 2}, {U"ab\ncde", 0, 3, 2}, {U"", 0, 0, 1}};
  // Traces: ten 'a's at limit 4 break as 4+4+2, so width 4 over 3 lines. One wide character at
  // limit 1 gives width 0 and 2 lines. At limit 0, "ab\ncde" only breaks at the line feed, so the
  // width is 3, the longer line. Empty text is one line of width 0.
  for (const auto& e : extents) {
    const WrapExtent r = wrap_extent(TextSource{nullptr, e.text, {}}, e.limit);
    EXPECT_EQ(r.width, e.width);
    EXPECT_EQ(r.lines, e.lines);
  }
  const TextSource abc{nullptr, U"abc", {}};
  // "abc" is 3 wide in 9 columns, so centred left is (9-3)/2 = 3 and right-aligned left is 9-3 =
  // 6. In 5 rows, bottom top is 5-1 = 4 and middle top is (5-1)/2 = 2. Flags of 0 leave left at 0.
  EXPECT_EQ(align_text(abc, 9, 1, kParaCenter).left, 3);
  EXPECT_EQ(align_text(abc, 9, 1, 0).left, 0);
  EXPECT_EQ(align_text(abc, 9, 5, kParaRight | kParaBottom).left, 6);
  EXPECT_EQ(align_text(abc, 9, 5, kParaRight | kParaBottom).top, 4);
  EXPECT_EQ(align_text(abc, 9, 5, kParaMiddle).top, 2);
}

}  // namespace
}  // namespace zel::gui
