// The line editor's width function: what it writes for a line or a prompt and the position
// after it, on a 10-column terminal.
#include "console/line_display.h"

#include <gtest/gtest.h>

#include <string>

namespace zel::terminal {
namespace {

constexpr i32 kColumns = 10;

TEST(LineDisplay, LineTextAndPositions) {
  const struct {
    std::u32string text;
    i32 from;
    bool hidden;
    std::string shown;
    i32 after;
  } cases[] = {
      {U"abc", 0, false, "abc", 3},
      {U"a\tb", 0, false, "a    b", 6},                        // a tab is four columns
      {U"\x1B\x01\x7F", 0, false, "\u241B\u2401\u2421", 3},  // control pictures
      {U"\x85", 0, false, "\uFFFD", 1},                        // a C1 control
      {U"\u4E2D\u6587", 0, false, "\u4E2D\u6587", 4},          // wide characters
      {U"\u4E2D", 9, false, " \u4E2D", 12},  // at the last column: a blank, then the next row
      {U"\u4E2D", 8, false, "\u4E2D", 10},   // fits exactly
      {U"e\u0301", 0, false, "e\u0301", 1},  // a combining mark takes no column
      {U"se\tcr\u4E2D", 0, true, "******", 6},  // hidden: one star per character
      {U"abcdefghijkl", 5, false, "abcdefghijkl", 17},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(line_width(c.text, c.from, kColumns, c.hidden, &out), c.after) << c.shown;
    EXPECT_EQ(out, c.shown);
    EXPECT_EQ(line_width(c.text, c.from, kColumns, c.hidden, nullptr), c.after) << c.shown;
  }
}

TEST(LineDisplay, PromptSequencesTakeNoColumn) {
  std::string out;
  EXPECT_EQ(compose_prompt(U"\x1B[31m>>\x1B[0m ", 0, kColumns, &out), 3);
  EXPECT_NE(out.find(">>"), std::string::npos);
  EXPECT_NE(out.find("\x1B["), std::string::npos);  // the colour goes out as a VT sequence
  out.clear();
  EXPECT_EQ(compose_prompt(U"\x1B(B> ", 0, kColumns, &out), 2);  // charset: not shown
  EXPECT_EQ(out, "> ");
  out.clear();
  EXPECT_EQ(compose_prompt(U"top\n> ", 0, kColumns, &out), kColumns + 2);  // two rows
  EXPECT_EQ(out, "top\r\n> ");
}

TEST(LineDisplay, OutputColumn) {
  EXPECT_EQ(output_column("abc", kColumns), 3);
  EXPECT_EQ(output_column("\x1B[31mab\x1B[0m", kColumns), 2);
  EXPECT_EQ(output_column("\x1B]0;title\x07x", kColumns), 1);
  EXPECT_EQ(output_column("a\tb", kColumns), 9);
  EXPECT_EQ(output_column("abcdefghijkl", kColumns), 2);
  EXPECT_EQ(output_column("\xE4\xB8\xAD", kColumns), 2);
  EXPECT_EQ(output_column("\x1B]0;cut", kColumns), 0);  // an OSC cut short
}

}  // namespace
}  // namespace zel::terminal
