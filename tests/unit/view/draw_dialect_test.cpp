// Draw blocks painted into cells on a booted runtime: colours, pen and fill, segments, the
// last radius of `circle`, transformations and clipping without effect, `push` keeping its
// pen, text of a string and of a rich-text face without widget; a face's block under the
// painter's catch (its error printed once per widget and block, set-words set quietly,
// nothing printed with silent? on); and rich-text styles on cells.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/print_hooks.h"
#include "tests/unit/booted_fixture.h"
#include "view/backends/terminal/backend_state.h"
#include "view/backends/terminal/colours.h"
#include "view/backends/terminal/draw_dialect.h"
#include "view/backends/terminal/draw_entry.h"
#include "view/backends/terminal/text_box.h"

namespace zel::gui {
namespace {

// A function-local static keeps one capture buffer across tests, so SetUp clears it.
std::string& printed() {
  static std::string text;
  return text;
}

// Only text with one-byte units is kept, so error messages checked here must fit that form. The
// newline flag adds one '\n'.
void capture(const output::Text& text, bool newline) {
  if (text.unit == 1) printed().append(static_cast<const char*>(text.units), text.size);
  if (newline) printed() += '\n';
}

class DrawDialect : public test::Booted {
 protected:
  // The console hook is swapped for capture so that printed errors can be inspected. TearDown
  // undoes the swap before the runtime is torn down. The grid is 40 by 20, and the clip covers all
  // of it.
  void SetUp() override {
    test::Booted::SetUp();
    output::remove_hooks(output::console_print, nullptr);
    output::add_hooks(capture, nullptr);
    printed().clear();
    grid.resize(40, 20);
    ctx.grid = &grid;
    ctx.widget = 7;
    ctx.clip = {0, 0, 40, 20};
  }
  void TearDown() override {
    output::remove_hooks(capture, nullptr);
    output::add_hooks(output::console_print, nullptr);
    test::Booted::TearDown();
  }

  // Draws the block (kept in the global word `b`) as an image would, painting into the grid.
  void draw(const char* source) {
    // Evaluating "b: [...]" both stores the block in b and returns it as the value handed to
    // parse_draw.
    const std::string set = std::string("b: ") + source;
    const Cell block = eval(set.c_str());
    // draw_begin runs before each parse_draw, and parse_draw paints into the same grid, so a test
    // clears the grid when it needs a clean one.
    draw_begin(ctx);
    parse_draw(ctx, block, false);
  }
  u32 code(i32 x, i32 y) const { return grid.at(x, y).code; }
  u32 fg(i32 x, i32 y) const { return grid.at(x, y).fg; }

  CellGrid grid;
  DrawContext ctx;
};

// Blue as a tuple, 0.0.255, packs with red low to 0xFF0000. rgb_to_256 of that is the colour
// painted cells carry.
const u32 kBlue = rgb_to_256(0xFF0000);

// A box puts ┌ (0x250C) at its first corner and ┘ (0x2518) at its far corner. The far corner at
// 10x4 shows that both corners are inclusive.
TEST_F(DrawDialect, FiguresAndColours) {
  draw("[pen blue box 0x0 10x4]");
  EXPECT_EQ(code(0, 0), 0x250Cu);
  EXPECT_EQ(code(10, 4), 0x2518u);
  EXPECT_EQ(fg(0, 0), kBlue);

  grid.clear();
  draw("[pen off box 0x0 10x4]");
  EXPECT_EQ(code(0, 0), 0u) << "pen off, no fill: nothing";
  // With the pen off and a fill set, the fill covers the border cells too: (0,0) becomes a blank
  // with the blue background.
  draw("[pen off fill-pen blue box 0x0 10x4]");
  EXPECT_EQ(grid.at(5, 2), (ScreenCell{' ', kBlue, 0, 0}));
  EXPECT_EQ(code(0, 0), ' ') << "no border with the pen off";

  grid.clear();
  // A line through 1x1, 5x1 and 5x5 paints both of its segments, and (3,3) lies on neither.
  draw("[line 1x1 5x1 5x5]");
  EXPECT_EQ(code(3, 1), kFullBlock);
  EXPECT_EQ(code(5, 3), kFullBlock);
  EXPECT_EQ(code(3, 3), 0u);
}

// Circles stretch the horizontal radius to twice the vertical one. Radius 7 about 10x5 reaches
// column 10 + 2*7 = 24, which shows the last number was used. A decimal radius of 3.9 is cut to 3,
// so the circle reaches column 16 but not 18.
TEST_F(DrawDialect, CircleRadiiAndNoEffectCommands) {
  draw("[circle 10x5 3 7]");
  EXPECT_EQ(code(24, 5), kFullBlock) << "the second number is the radius";
  grid.clear();
  draw("[circle (10.0, 5.0) 3.9]");
  EXPECT_EQ(code(16, 5), kFullBlock) << "3.9 is 3";
  EXPECT_EQ(code(18, 5), 0u);
  grid.clear();
  // rotate and clip are read along with their arguments but change nothing, so the 9x9 box still
  // gets its far corner at (9,9).
  draw("[rotate 30 [box 0x0 4x4] clip 0x0 4x4 union [box 0x0 9x9]]");
  EXPECT_EQ(code(4, 4), 0x2518u) << "rotation has no effect";
  EXPECT_EQ(code(9, 9), 0x2518u) << "clipping has no effect";
  grid.clear();
  draw("[push [pen blue] box 0x0 3x3]");
  EXPECT_EQ(fg(0, 0), kBlue) << "push restores nothing";
}

// Plain text takes the pen colour as its foreground and leaves the background at 0. Rich-text data
// [2x1 bold] makes only the second character bold.
TEST_F(DrawDialect, Text) {
  draw("[pen blue text 1x1 \"hi\"]");
  EXPECT_EQ(grid.at(1, 1), (ScreenCell{'h', 0, kBlue, 0}));
  eval("f: make face! [type: 'rich-text text: \"abc\" data: [2x1 bold]]");
  draw("compose [pen off text 0x3 (f)]");
  EXPECT_EQ(grid.at(0, 3), (ScreenCell{'a', 0, 0, 0}));
  EXPECT_EQ(grid.at(1, 3), (ScreenCell{'b', 0, 0, kAttrBold}));
  draw("reduce ['text 0x5 make face! [type: 'base text: \"x\"]]");
  EXPECT_EQ(code(0, 5), 0u) << "a face of another kind paints nothing";
}

TEST_F(DrawDialect, FaceBlockErrorIsPrintedOncePerWidgetAndBlock) {
  ctx.widget = backend().tree.make(0, WidgetKind::base, 0, {0, 0, 9, 9});
  const Cell block = eval("b: [box 0x0 2x2 line 1x1 box 0x0 5x5]");
  draw_face_block(ctx, block);
  EXPECT_EQ(code(2, 2), 0x2518u) << "what came before the error is painted";
  EXPECT_EQ(code(5, 5), 0u) << "the rest of the block is skipped";
  EXPECT_NE(printed().find("DRAW - invalid input at: [1x1 box 0x0 5x5]"), std::string::npos);
  const std::size_t once = printed().size();
  draw_face_block(ctx, block);
  EXPECT_EQ(printed().size(), once) << "a repaint does not print it again";
  const Cell other = eval("c: [line]");
  draw_face_block(ctx, other);
  EXPECT_GT(printed().size(), once) << "another block prints its error";

  printed().clear();
  // With silent? on, the block's error is not printed. It is switched off again before the check
  // so later tests print normally.
  eval("system/view/silent?: true");
  draw_face_block(ctx, eval("d: [line]"));
  eval("system/view/silent?: false");
  EXPECT_EQ(printed(), "");
  backend().tree.free(ctx.widget);
}

// A set-word in a face block stores the rest of the block in its word without calling on-change*,
// so o/seen stays none.
TEST_F(DrawDialect, FaceBlockSetsWordsQuietly) {
  eval("o: make object! [seen: none at: none on-change*: func [w o n] [if w = 'at [seen: w]]]");
  draw_face_block(ctx, eval("bind [at: box 0x0 1x1] o"));
  EXPECT_EQ(mold(eval("reduce [o/seen o/at]")), "[none [box 0x0 1x1]]");
}

// A range NxM starts at 1-based character N and covers M characters. 1x5 bold with 3x2 italic
// makes cells 3 and 4 both bold and italic. A style seen before any range applies to nothing, and
// a range running past the text is cut at its end. Each character is one cell, even above U+FFFF,
// so 3x1 strike marks 'b', the third cell.
TEST_F(DrawDialect, RichTextStyles) {
  const struct {
    const char* what;
    const char* text;
    const char* styles;
    std::vector<u32> attrs;  // per cell
  } cases[] = {
      {"bold 1x5, italic 3x2", "abcdef", "[1x5 bold 3x2 italic]", {0x2, 0x2, 0x102, 0x102, 0x2, 0}},
      {"a style before any range", "abc", "[bold]", {0, 0, 0}},
      {"a range past the end is cut", "abcdef", "[5x9 bold]", {0, 0, 0, 0, 0x2, 0x2}},
      {"the part before the first cell is ignored",
       "abcd",
       "[0x3 underline 0.0.255 'dash]",
       {0x10, 0x10, 0, 0}},
      {"a character above U+FFFF is one cell",
       "a\U0001F600bcd",
       "[3x1 strike]",
       {0, 0, 0x40, 0, 0}},
      {"font names, sizes and borders change nothing",
       "ab",
       "[1x2 \"Mono\" 12 1.5 border]",
       {0, 0}},
  };
  for (const auto& c : cases) {
    const std::string source = std::string("make face! [type: 'rich-text text: \"") + c.text +
                               "\" data: " + c.styles + "]";
    std::vector<ScreenCell> cells;
    ASSERT_TRUE(rich_text_cells(eval(source.c_str()), cells)) << c.what;
    std::vector<u32> attrs;
    for (const ScreenCell& cell : cells) attrs.push_back(cell.attrs);
    EXPECT_EQ(attrs, c.attrs) << c.what;
  }
  // The face's colour 0.0.255 becomes every cell's background. A tuple after a range sets the
  // range's foreground, and backdrop sets its background. 'd' lies outside 1x3, so its foreground
  // stays 0.
  std::vector<ScreenCell> cells;
  rich_text_cells(eval("make face! [type: 'rich-text text: \"abcdef\" color: 0.0.255 "
                       "data: [1x3 255.0.0 2x1 backdrop green]]"),
                  cells);
  EXPECT_EQ(cells[0], (ScreenCell{'a', kBlue, rgb_to_256(0x0000FF), 0}));
  EXPECT_EQ(cells[1].bg, rgb_to_256(0x00FF00));
  EXPECT_EQ(cells[3], (ScreenCell{'d', kBlue, 0, 0}));
}

TEST_F(DrawDialect, RichTextStyleErrors) {
  // backdrop without a colour, backdrop with an integer, an unknown style word and a non-word
  // value each must throw.
  for (const char* styles : {"[1x2 backdrop]", "[1x2 backdrop 3]", "[1x2 wavy]", "[#x]"}) {
    const std::string source =
        std::string("make face! [type: 'rich-text text: \"ab\" data: ") + styles + "]";
    std::vector<ScreenCell> cells;
    EXPECT_THROW(rich_text_cells(eval(source.c_str()), cells), FiredError) << styles;
  }
}

}  // namespace
}  // namespace zel::gui
