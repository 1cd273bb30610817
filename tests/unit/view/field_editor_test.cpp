// A field's editing on a plain text: the starting caret, typing within the width, wide
// characters, Backspace, the arrows and a click, and which keys change the text.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "view/backends/terminal/field_editor.h"

namespace zel::gui {
namespace {

struct Text : FieldText {
  std::u32string s;
  explicit Text(std::u32string t) : s(std::move(t)) {}
  i32 size() const override { return static_cast<i32>(s.size()); }
  u32 at(i32 i) const override { return s[static_cast<std::size_t>(i)]; }
  void insert(i32 i, u32 cp) override { s.insert(s.begin() + i, static_cast<char32_t>(cp)); }
  void remove(i32 i) override { s.erase(s.begin() + i); }
};

constexpr i32 kKey = 13;

TEST(FieldEditor, StartsAfterWhatFits) {
  Text eleven(U"abcdefghijk");
  const FieldState s = field_start(eleven, 10);
  EXPECT_EQ(std::tuple(s.caret_index, s.caret_column, s.text_width), std::tuple(10, 10, 10));
  Text wide(U"a\u4E2D\u4E2D");
  const FieldState w = field_start(wide, 4);
  EXPECT_EQ(std::tuple(w.caret_index, w.caret_column), std::tuple(2, 3));
}

// The text changed under the field: the caret keeps its index within it, the widths are
// measured again (a text longer than the field leaves no room to type); past its end, the
// caret starts again after what fits.
TEST(FieldEditor, SyncsWithATextChangedUnderIt) {
  Text text(U"0123456\u4E2D");
  const FieldState s = field_sync(text, 3, 8);
  EXPECT_EQ(std::tuple(s.caret_index, s.caret_column, s.text_width), std::tuple(3, 3, 9));
  FieldState typing = s;
  field_event(typing, text, kKey, 'x', 0, 8);
  EXPECT_EQ(text.s, U"0123456\u4E2D") << "no room";
  Text empty(U"");
  const FieldState e = field_sync(empty, 3, 8);
  EXPECT_EQ(std::tuple(e.caret_index, e.caret_column, e.text_width), std::tuple(0, 0, 0));
}

TEST(FieldEditor, Keys) {
  const struct {
    const char* what;
    std::u32string text;
    i32 width;
    std::vector<i32> keys;
    std::u32string after;
    i32 caret_index, caret_column;
    bool changed_last;
  } cases[] = {
      {"typing a full field changes nothing", U"abcde", 5, {'x'}, U"abcde", 5, 5, false},
      {"a wide character needs two columns", U"abc", 5, {0x4E2D}, U"abc\u4E2D", 4, 5, true},
      {"one column is not enough", U"abcd", 5, {0x4E2D}, U"abcd", 4, 4, false},
      {"backspace removes before the caret", U"ab\u4E2D", 6, {127}, U"ab", 2, 2, true},
      {"backspace at 0 changes nothing", U"ab", 6, {kKeyLeft, kKeyLeft, 8}, U"ab", 0, 0, false},
      {"left then insert", U"ac", 6, {kKeyLeft, 'b'}, U"abc", 2, 2, true},
      {"right stops at the end", U"ab", 6, {2, 2, 6, 6, 6}, U"ab", 2, 2, false},
      {"tab, enter and line feed do nothing", U"ab", 6, {9, 13, 10}, U"ab", 2, 2, false},
  };
  for (const auto& c : cases) {
    Text text(c.text);
    FieldState s = field_start(text, c.width);
    FieldOutcome last;
    for (i32 k : c.keys) last = field_event(s, text, kKey, k, 0, c.width);
    EXPECT_EQ(text.s, c.after) << c.what;
    EXPECT_EQ(s.caret_index, c.caret_index) << c.what;
    EXPECT_EQ(s.caret_column, c.caret_column) << c.what;
    EXPECT_EQ(last.changed, c.changed_last) << c.what;
  }
}

TEST(FieldEditor, RepaintsForEveryKeyButTabAndEnterAndAClickPlacesTheCaret) {
  Text text(U"a\u4E2Db");
  FieldState s = field_start(text, 8);
  EXPECT_TRUE(field_event(s, text, kKey, kKeyLeft, 0, 8).dirty);
  EXPECT_FALSE(field_event(s, text, kKey, 9, 0, 8).dirty);
  EXPECT_FALSE(field_event(s, text, 17, 0, 0, 8).dirty) << "other events do nothing";
  EXPECT_TRUE(field_event(s, text, 9, 0, 2.7f, 8).dirty);
  EXPECT_EQ(std::tuple(s.caret_index, s.caret_column), std::tuple(1, 1))
      << "column 2 falls inside the wide character";
}

}  // namespace
}  // namespace zel::gui
