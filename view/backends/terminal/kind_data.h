// What a widget's kind keeps beside the widget record: the string a script pre-rendered for it
// (`ui-text`), the cells made from its face's image, a rich-text's styled cells, a field's
// caret (and the text it was measured on) and a text list's first visible item. One record per
// widget that needs any, held by the backend (backend_state.h) and dropped when the widget is
// freed.
//
// Invariants: `ui_text` is a string! or has header 0 (none); the collector marks it through the
// backend. `styled` says whether a rich-text list exists: an empty list is still a list of
// zero cells only while `styled` is true.
#pragma once
#include <vector>

#include "runtime/cell.h"
#include "view/backends/terminal/field_editor.h"
#include "view/backends/terminal/screen_cell.h"

namespace zel::gui {

// A field's text as the field last measured or edited it: another string, position or length
// means script code changed it since.
struct FieldSeen {
  u32 series = 0;
  i32 index = 0;
  i32 size = 0;
  bool operator==(const FieldSeen&) const = default;
};

struct KindData {
  Cell ui_text{};
  std::vector<ScreenCell> image_cells;
  std::vector<ScreenCell> styled_cells;
  bool styled = false;
  FieldState field;
  FieldSeen field_seen;
  i32 top = 0;  // a text list's first visible item, from 0
};

}  // namespace zel::gui
