// A field's one-line editing: the caret (index and column) and the width the text takes, kept
// while keys insert and remove characters within the field's width. The text itself belongs to
// the face (a string! edited in place); it is reached through `FieldText`.
//
// Invariants: 0 <= caret index <= the text's length; caret column is the display width of the
// text before the caret; text width never exceeds the field's width after an insert.
#pragma once
#include "runtime/arena.h"

namespace zel::gui {

class FieldText {
 public:
  virtual ~FieldText() = default;
  virtual i32 size() const = 0;
  virtual u32 at(i32 index) const = 0;
  virtual void insert(i32 index, u32 code_point) = 0;
  virtual void remove(i32 index) = 0;
};

struct FieldState {
  i32 caret_index = 0;
  i32 caret_column = 0;
  i32 text_width = 0;
};

// Key codes of the field: the profile's left and right, Backspace and DEL, Ctrl+B and Ctrl+F.
inline constexpr i32 kKeyLeft = -23;
inline constexpr i32 kKeyRight = -22;

// The caret after the part of the text that fits the width.
FieldState field_start(const FieldText& text, i32 width);
// The state for a text script code may have changed since it was measured: a caret within the
// text keeps its index, and its column and the text's width are measured again; a caret past
// the text's end starts again after what fits.
FieldState field_sync(const FieldText& text, i32 caret_index, i32 width);

struct FieldOutcome {
  bool dirty = false;    // repaint
  bool changed = false;  // the text changed: the face is sent `change`
};

// A `click` (9) at column x moves the caret; a `key` (13) edits. Other events do nothing.
FieldOutcome field_event(FieldState& state, FieldText& text, i32 type, i32 key, float x,
                         i32 width);

}  // namespace zel::gui
