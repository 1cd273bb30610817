// Field editing (field_editor.h).
#include "view/backends/terminal/field_editor.h"

#include "view/backends/terminal/event_types.h"
#include "view/backends/terminal/text_measure.h"

namespace zel::gui {
namespace {

// The display width of the code point at index i, as char_width gives it.
i32 width_at(const FieldText& text, i32 i) {
  return char_width(static_cast<i32>(text.at(i)));
}

// The characters from the start whose widths fit in `limit` columns, and those columns; a wide
// character that would cross the limit is left out.
FieldState measure(const FieldText& text, i32 limit) {
  // Starts from caret 0, column 0 and adds characters one at a time. Example: widths 1, 1, 2 with
  // limit 3 stop after two characters (2 + 2 > 3), giving index 2 and column 2.
  FieldState s;
  const i32 n = text.size();
  while (s.caret_index < n) {
    const i32 w = width_at(text, s.caret_index);
    if (s.caret_column + w > limit) break;
    s.caret_column += w;
    ++s.caret_index;
  }
  // The width counts only the characters that fit, so the text past the limit is left out of
  // text_width.
  s.text_width = s.caret_column;
  return s;
}

}  // namespace

FieldState field_start(const FieldText& text, i32 width) { return measure(text, width); }

FieldState field_sync(const FieldText& text, i32 caret_index, i32 width) {
  const i32 n = text.size();
  // A caret past the end is measured as field_start measures.
  if (caret_index > n) return measure(text, width);
  FieldState s;
  // A negative caret index is clamped to 0.
  s.caret_index = caret_index < 0 ? 0 : caret_index;
  // Every character's width goes into text_width, so here it may exceed the field's width. Only
  // the characters before the caret go into the column.
  for (i32 i = 0; i < n; ++i) {
    const i32 w = width_at(text, i);
    if (i < s.caret_index) s.caret_column += w;
    s.text_width += w;
  }
  return s;
}

FieldOutcome field_event(FieldState& state, FieldText& text, i32 type, i32 key, float x,
                         i32 width) {
  if (type == kEventClick) {
    // Using column x as the limit puts the caret after the characters that fit left of the click;
    // text_width is left as it was.
    const FieldState at = measure(text, static_cast<i32>(x));
    state.caret_index = at.caret_index;
    state.caret_column = at.caret_column;
    return {true, false};
  }
  // Events other than click and key become key 0, so they return a clean outcome with no repaint.
  const i32 k = type == kEventKey ? key : 0;
  if (k == 0 || k == 9 || k == 13) return {};  // no key, Tab, Enter: the View engine's
  FieldOutcome out{true, false};
  if (k == 127 || k == 8) {
    if (state.caret_index > 0) {
      --state.caret_index;
      // The width is read before remove, while the character is still at that index.
      const i32 cw = width_at(text, state.caret_index);
      state.caret_column -= cw;
      state.text_width -= cw;
      text.remove(state.caret_index);
      out.changed = true;
    }
  } else if (k == kKeyLeft || k == 2) {
    if (state.caret_index > 0) {
      --state.caret_index;
      state.caret_column -= width_at(text, state.caret_index);
    }
  } else if (k == kKeyRight || k == 6) {
    if (state.caret_index < text.size()) {
      state.caret_column += width_at(text, state.caret_index);
      ++state.caret_index;
    }
  } else if (k >= 32) {
    const i32 cw = char_width(k);
    // Example: width 10 and text_width 9 reject a width-2 character (11 > 10). The outcome is
    // still dirty but not changed.
    if (state.text_width + cw <= width) {
      text.insert(state.caret_index, static_cast<u32>(k));
      ++state.caret_index;
      state.caret_column += cw;
      state.text_width += cw;
      out.changed = true;
    }
  }
  // Any other key code reaching here, handled or not, reports dirty.
  return out;
}

}  // namespace zel::gui
