// A text list's selection by Up, Down and clicks, with scrolling.
#include <gtest/gtest.h>

#include "view/backends/terminal/text_list_input.h"

namespace zel::gui {
namespace {

// Selection counts from 1 with 0 meaning none: Down from 0 selects 1. Type 13 carries a key, and
// type 9 carries a click row y.
TEST(TextListInput, Cases) {
  const struct {
    const char* what;
    i32 type, key;
    float y;
    i32 top, selected, count, height;
    ListSelection expected;
  } cases[] = {
      {"down at the last item stays", 13, kKeyDown, 0, 0, 3, 3, 5, {0, 3, true}},
      {"up selects the one before", 13, kKeyUp, 0, 0, 3, 3, 5, {0, 2, true}},
      {"up at the first item stays", 13, kKeyUp, 0, 0, 1, 3, 5, {0, 1, true}},
      {"down past the visible rows scrolls", 13, kKeyDown, 0, 0, 3, 10, 3, {1, 4, true}},
      {"up above the first visible row scrolls", 13, kKeyUp, 0, 4, 5, 10, 3, {3, 4, true}},
      {"down from none selects the first", 13, kKeyDown, 0, 0, 0, 10, 3, {0, 1, true}},
      {"a click on the second row of a list scrolled by 4", 9, 0, 1.6f, 4, 2, 10, 3,
       {4, 6, true}},
      {"a click below the items is not checked", 9, 0, 2, 0, 0, 1, 3, {0, 3, true}},
      {"other keys are not handled", 13, 'a', 0, 0, 2, 3, 3, {0, 2, false}},
      {"other events are not handled", 17, 0, 0, 0, 2, 3, 3, {0, 2, false}},
  };
  for (const auto& c : cases) {
    const ListSelection s =
        text_list_input(c.type, c.key, c.y, c.top, c.selected, c.count, c.height);
    EXPECT_EQ(s.top, c.expected.top) << c.what;
    EXPECT_EQ(s.selected, c.expected.selected) << c.what;
    EXPECT_EQ(s.handled, c.expected.handled) << c.what;
  }
}

}  // namespace
}  // namespace zel::gui
