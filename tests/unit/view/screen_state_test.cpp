// The windows' screen through a capturing writer: paint order and hidden subtrees, repaints only
// when dirty, the inline origin, erasing for console output and leaving.
#include <gtest/gtest.h>

#include <string>

#include "view/backends/terminal/screen_state.h"

namespace zel::gui {
namespace {

class ScreenStateTest : public ::testing::Test {
 protected:
  WidgetTree tree;
  std::string written;
  ScreenState screen{tree, [this](std::string_view b) { written += b; }};
  std::string painted;
  u32 window = 0;
  // Each widget paints its letter (A, B, ...) at its window position.
  ScreenState::Render render = [this](u32 widget, i32 x, i32 y) {
    const char letter = static_cast<char>('A' + (widget & 0xFF));
    painted += letter;
    if (screen.grid.contains(x, y)) screen.grid.at(x, y).code = static_cast<u32>(letter);
  };

  void SetUp() override { window = tree.make(0, WidgetKind::window, 0, {0, 0, 30, 10}); }
  u32 make(u32 parent, Box box, u32 flags = 0) {
    return tree.make(parent, WidgetKind::other, flags, box);
  }
};

TEST_F(ScreenStateTest, PaintsTheActiveWindowParentsFirstAndSkipsHiddenSubtrees) {
  const u32 panel = make(window, {1, 0, 3, 2});
  make(panel, {1, 1, 2, 2});
  const u32 hidden = make(window, {0, 1, 1, 2}, kWidgetHidden);
  make(hidden, {0, 0, 1, 1});
  tree.activate(window);
  screen.mark_dirty(0);
  screen.refresh(render);
  EXPECT_EQ(painted, "ABC");
  EXPECT_EQ(written, "\r\x1b[0JAB \x1b[49m\r\n  C");
  written.clear();
  screen.refresh(render);
  EXPECT_EQ(written, "") << "not dirty";
  const u32 other = tree.make(0, WidgetKind::window, 0, {0, 0, 5, 5});
  screen.mark_dirty(other);
  EXPECT_FALSE(screen.dirty) << "an inactive window never causes a repaint";
}

TEST_F(ScreenStateTest, AnEmptyWindowWritesNothingAndStaysDirty) {
  tree.activate(window);
  screen.mark_dirty(window);
  screen.refresh(render);
  EXPECT_EQ(written, "");
  EXPECT_TRUE(screen.dirty);
}

TEST_F(ScreenStateTest, InlineOriginFollowsTheScrolledTerminal) {
  make(window, {0, 0, 4, 10});
  tree.activate(window);
  screen.console_height = 25;
  screen.origin_row = 20;
  screen.refresh(render);
  EXPECT_EQ(screen.origin_row, 15);
}

TEST_F(ScreenStateTest, ConsoleOutputErasesAndTheWindowReturnsBelowIt) {
  make(window, {0, 0, 3, 2});
  tree.activate(window);
  screen.mark_dirty(0);
  screen.refresh(render);
  written.clear();
  screen.erase_inline();
  EXPECT_EQ(written, "\r\x1b[1A\x1b[0J");
  written.clear();
  screen.erase_inline();
  EXPECT_EQ(written, "") << "nothing shown, nothing to erase";
  screen.after_print();
  screen.refresh(render);
  EXPECT_EQ(written.substr(0, 5), "\r\x1b[0J") << "a full rewrite from the new line";
}

TEST_F(ScreenStateTest, LeavingMovesFromTheCursorRowToBelowTheWindow) {
  const u32 field = make(window, {0, 0, 8, 3}, kWidgetCaret | kWidgetFocusable);
  tree.activate(window);
  tree.set_focus(field, 0);
  ScreenState::Render caret_at_top = [this](u32, i32, i32) { screen.caret = {true, 5, 0}; };
  screen.mark_dirty(0);
  EXPECT_TRUE(screen.refresh(caret_at_top));
  EXPECT_EQ(written.substr(written.size() - 9), "\r\x1b[2A\x1b[5C");
  written.clear();
  screen.leave_inline();
  EXPECT_EQ(written, "\x1b[2B\r\n");
}

// A window taller than the console is cut; a focused field on a cut row has no cursor there. Had
// the encoder moved down to it, the terminal would stop the cursor at its last row, and the
// next repaint's moves would land on rows above the ones meant.
TEST_F(ScreenStateTest, ACaretOnARowTheConsoleCutIsNotShown) {
  const u32 field = make(window, {0, 0, 8, 12}, kWidgetCaret | kWidgetFocusable);
  tree.activate(window);
  tree.set_focus(field, 0);
  screen.console_height = 4;
  char letter = 'a';
  ScreenState::Render caret_below = [&](u32, i32, i32) {
    screen.caret = {true, 2, 9};
    screen.grid.at(0, 1).code = static_cast<u32>(letter);
  };
  screen.mark_dirty(0);
  EXPECT_FALSE(screen.refresh(caret_below));
  EXPECT_EQ(written.find("\x1b[6B"), std::string::npos) << "no move below the cut window";
  written.clear();
  letter = 'b';
  screen.mark_dirty(0);
  EXPECT_FALSE(screen.refresh(caret_below));
  EXPECT_EQ(written, "\r\x1b[2Ab\r\x1b[2B") << "row 1 from the last row, then back";
}

}  // namespace
}  // namespace zel::gui
