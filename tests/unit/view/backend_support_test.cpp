// The text UI's support services on real Zel values: face flags, text extents, tuple colours
// and the 256-colour conversion's fixed points (the whole grid is checked against Python).
#include <gtest/gtest.h>

#include "tests/unit/booted_fixture.h"
#include "runtime/fire.h"
#include "view/backends/terminal/colours.h"
#include "view/backends/terminal/face_flags.h"
#include "view/backends/terminal/facet_readers.h"
#include "view/backends/terminal/frame_clock.h"
#include "view/backends/terminal/terminal_input.h"
#include "view/backends/terminal/text_measure.h"

namespace zel::gui {
namespace {

class BackendSupport : public test::Booted {};

// Words match without regard to case, and none or an empty block gives 0. A block is read from its
// current position, so `next` drops focusable and leaves only modal's bit from the first case.
TEST_F(BackendSupport, FaceFlags) {
  const struct {
    const char* source;
    u32 flags;
  } cases[] = {
      {"[modal no-title]", 0x02000000 | 0x40000000},
      {"'all-over", 1},
      {"none", 0},
      {"[]", 0},
      {"next [focusable modal]", 0x02000000},
      {"[Focusable NO-BORDER tri-state scrollable password no-sync fullscreen]",
       0x80000002 | 0x00020000 | 0x00040000 | 0x00080000 | 0x00100000 | 0x00200000},
      {"[popup resize no-buttons no-max no-min]",
       0x01000000 | 0x04000000 | 0x08000000 | 0x10000000 | 0x20000000},
  };
  for (const auto& c : cases) {
    const Cell value = eval(c.source);
    EXPECT_EQ(get_flags(&value), c.flags) << c.source;
  }
  // An unknown word, a non-word entry in the block, or an unknown lone word each must raise a
  // script invalid-arg error. ADD_FAILURE records a call that returns normally instead.
  for (const char* bad : {"[bogus]", "[modal 1]", "'bogus"}) {
    const Cell value = eval(bad);
    try {
      get_flags(&value);
      ADD_FAILURE() << bad << " raised nothing";
    } catch (const FiredError& e) {
      EXPECT_EQ(e.category, ErrorCategory::script) << bad;
      EXPECT_EQ(e.id, script_error::invalid_arg) << bad;
    }
  }
}

// TextExtent holds the widest line, the characters read and the line count. For "ab^/cde" that is
// 3, 6 and 2, with the newline counted as a character. A limit stops reading before the line that
// would exceed it. An empty string is still one line.
TEST_F(BackendSupport, TextExtent) {
  const struct {
    const char* source;
    i32 limit;
    TextExtent extent;
  } cases[] = {
      {"\"ab^/cde\"", 80, {3, 6, 2}},
      {"\"ab^/cde\"", 2, {2, 2, 1}},
      {"next \"xab^/cde\"", 80, {3, 6, 2}},
      {"\"\"", 80, {0, 0, 1}},
      {"\"a^(4E2D)b\"", 80, {4, 3, 1}},
      {"\"a^(4E2D)b\"", 2, {1, 1, 1}},  // the wide character would cross the limit
      {"\"a^(4E2D)b\"", 3, {3, 2, 1}},
      {"\"e^(0301)x^/^/\"", 80, {2, 5, 3}},
  };
  for (const auto& c : cases) {
    const Cell value = eval(c.source);
    const TextExtent e = text_extent(&value, c.limit);
    EXPECT_EQ(e.width, c.extent.width) << c.source << " " << c.limit;
    EXPECT_EQ(e.chars, c.extent.chars) << c.source << " " << c.limit;
    EXPECT_EQ(e.lines, c.extent.lines) << c.source << " " << c.limit;
  }
}

TEST_F(BackendSupport, TupleColoursAndPaletteAnswers) {
  const struct {
    const char* source;
    u32 colour;
    u32 index;
  } cases[] = {
      {"255.0.0", 0x000000FF, kPaletteColour | 196},
      {"128.128.128", 0x00808080, kPaletteColour | 244},
      {"0.0.0", 0, kPaletteColour | 16},
      {"255.255.255.255", 0xFFFFFFFF, 0},
      {"1.2.3.4.5", 0x04030201, kPaletteColour | 16},
  };
  for (const auto& c : cases) {
    const Cell value = eval(c.source);
    EXPECT_EQ(get_tuple_color(&value), c.colour) << c.source;
    EXPECT_EQ(rgb_to_256(get_tuple_color(&value)), c.index) << c.source;
  }
}

// on_resize copies get-screen-size 0 into the first screen face's size. When screens is none, it
// returns without error and leaves the value as none.
TEST_F(BackendSupport, AResizeSizesTheFirstScreenFace) {
  eval("system/view/screens/1/size: 1x1");
  on_resize();
  EXPECT_EQ(eval_mold("system/view/screens/1/size = system/view/platform/get-screen-size 0"),
            "true");
  eval("system/view/screens: none");
  on_resize();  // no screen faces: nothing to size
  EXPECT_EQ(eval_mold("system/view/screens"), "none");
}

// Alignment words match without regard to case. An unknown word, a string v-align or an integer
// wrap? adds no bit and raises nothing.
TEST_F(BackendSupport, ParaAndFontReaders) {
  const struct {
    const char* source;
    u32 flags;
  } paras[] = {
      {"make para! []", 0},
      {"make para! [align: 'right v-align: 'bottom wrap?: true]", 1 | 8 | 0x20},
      {"make para! [align: 'Center v-align: 'middle wrap?: false]", 2 | 4},
      {"make para! [align: 'justify v-align: \"top\" wrap?: 1]", 0},
  };
  for (const auto& c : paras) EXPECT_EQ(get_para_flags(eval(c.source)), c.flags) << c.source;
  EXPECT_EQ(get_para_flags(eval("none")), 0u);

  // Font colour uses the same packing as tuples, so 10.20.30 gives 0x1E140A, and a word colour
  // gives 0. free_font sets the font's state to none.
  eval("fnt: make font! [color: 10.20.30 state: null-handle]");
  EXPECT_EQ(get_font_color(eval("fnt")), 0x001E140Au);
  EXPECT_EQ(get_font_color(eval("make font! [color: 'red]")), 0u);
  EXPECT_EQ(get_font_handle(eval("fnt")), 0);
  free_font(eval("fnt"));
  EXPECT_EQ(eval_mold("fnt/state"), "none");
}

// update_para ORs 0x40000 into the second slot of a realised face's state block, turning 3 into
// 0x40003.
TEST_F(BackendSupport, UpdateParaMarksTheParaFacet) {
  eval("f: make face! [type: 'text state: reduce [null-handle 3 none false]]");
  update_para(eval("f"));
  EXPECT_EQ(eval_mold("f/state/2"), std::to_string(0x40000 | 3));
  eval("g: make face! [type: 'text]");
  update_para(eval("g"));  // not realised: nothing to mark
  EXPECT_EQ(eval_mold("g/state"), "none");
}

// A face already in fnt/parent is not added a second time. After each link the list's position is
// left at its tail.
TEST_F(BackendSupport, LinkFontFaceListsEachFaceOnce) {
  eval("fnt: make font! [] a: make face! [type: 'text] b: make face! [type: 'text]");
  link_font_face(eval("a"), eval("fnt"));
  link_font_face(eval("b"), eval("fnt"));
  link_font_face(eval("a"), eval("fnt"));
  EXPECT_EQ(eval_mold("reduce [tail? fnt/parent length? head fnt/parent "
                      "same? a first head fnt/parent same? b second head fnt/parent]"),
            "[true 2 true true]");
  // Searching and appending work on the list from its head, so a moved position neither hides the
  // existing entry for b nor adds a third.
  eval("fnt/parent: next head fnt/parent");  // a list positioned anywhere is read from its head
  link_font_face(eval("b"), eval("fnt"));
  EXPECT_EQ(eval_mold("reduce [tail? fnt/parent length? head fnt/parent]"), "[true 2]");
}

TEST_F(BackendSupport, PairToPoint2D) {
  Cell c = eval("3x-4");
  pair_to_point2D(&c);
  EXPECT_EQ(mold(c), "(3, -4)");
}

// get_ticks never goes backwards and elapsed_ms is never negative.
TEST(FrameClock, TicksOnlyGrow) {
  const i64 start = get_ticks();
  EXPECT_GE(elapsed_ms(start), 0.0);
  EXPECT_GE(get_ticks(), start);
}

}  // namespace
}  // namespace zel::gui
