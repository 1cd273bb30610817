// A text list's selection by keys and clicks: Up and Down move the selected item (1-based, 0
// none) and scroll the first visible index to keep it shown; a click selects the row's item.
// Sending `select` and `change` and storing the result are the kind's.
#pragma once
#include "runtime/arena.h"

namespace zel::gui {

inline constexpr i32 kKeyUp = -20;
inline constexpr i32 kKeyDown = -21;

struct ListSelection {
  i32 top = 0;       // first visible index
  i32 selected = 0;  // the item chosen
  bool handled = false;
};

// type 13 (key) with `key`, or 9 (click) at row offset y; any other event is not handled.
ListSelection text_list_input(i32 type, i32 key, float y, i32 top, i32 selected, i32 count,
                              i32 height);

}  // namespace zel::gui
