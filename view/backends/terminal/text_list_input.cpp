// Text-list selection (text_list_input.h).
#include "view/backends/terminal/text_list_input.h"

#include "view/backends/terminal/event_types.h"

namespace zel::gui {

ListSelection text_list_input(i32 type, i32 key, float y, i32 top, i32 selected, i32 count,
                              i32 height) {
  ListSelection s{top, selected, true};
  if (type == kEventClick) {
    // The row offset is relative to the first visible item, plus one for 1-based items; example:
    // top 3, y 2 selects item 6.
    s.selected = top + static_cast<i32>(y) + 1;
    return s;
  }
  // Any other event leaves both values as they were and reports not handled.
  if (type != kEventKey) return {top, selected, false};
  if (key == kKeyUp) {
    if (s.selected > 1) --s.selected;
    // Scrolls up when the selection moves above the first visible item.
    if (s.selected - 1 < s.top && s.top > 0) --s.top;
  } else if (key == kKeyDown) {
    if (s.selected < count) ++s.selected;
    // Example: height 5, top 0, selected 6 makes top 1.
    if (s.selected - height > s.top) ++s.top;
  } else {
    s.handled = false;
  }
  return s;
}

}  // namespace zel::gui
