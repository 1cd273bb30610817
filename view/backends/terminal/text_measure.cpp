// Text widths (text_measure.h).
#include "view/backends/terminal/text_measure.h"

#include <algorithm>

#include "datatypes/string.h"
#include "runtime/char_width.h"

namespace zel::gui {

i32 char_width(i32 code_point) { return unicode::char_width(code_point); }

TextExtent text_extent(const Cell* string, i32 limit) {
  TextExtent e;
  const i32 head = static_cast<i32>(string->data1);
  const i32 end = string::abs_length_q(string);
  i32 width = 0;
  i32 last_width = 0;
  // The walk stops once the current line reaches the limit.
  for (i32 i = head; i < end && width < limit; ++i) {
    const auto cp = static_cast<i32>(string::char_at(string, i));
    if (cp == '\n') {
      // A line feed counts a line and resets the line width.
      ++e.lines;
      e.width = std::max(e.width, width);
      width = 0;
    } else {
      last_width = char_width(cp);
      width += last_width;
    }
    ++e.chars;
  }
  e.width = std::max(e.width, width);
  // Example: limit 3 on "ab" and a 2-column character reaches 4, so width becomes 2 and chars 2.
  if (e.width > limit) {
    e.width -= last_width;
    --e.chars;
  }
  return e;
}

}  // namespace zel::gui
