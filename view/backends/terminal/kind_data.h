// What a widget's kind keeps beside the widget record: the string a script pre-rendered for it
// (`ui-text`), the cells made from its face's image, a rich-text's styled cells, a field's
// caret and a text list's first visible item. One record per widget that needs any, held by the
// backend (backend_state.h) and dropped when the widget is freed.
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

struct KindData {
  Cell ui_text{};
  std::vector<ScreenCell> image_cells;
  std::vector<ScreenCell> styled_cells;
  bool styled = false;
  FieldState field;
  i32 top = 0;  // a text list's first visible item, from 0
};

}  // namespace zel::gui
