// The string! actions that change a string in place: append, insert, change, swap, take, trim
// and sort; file!, url!, tag!, email! and ref! inherit them.
//
// The inserted text is gathered first (as codepoints, outside the arena, forming values where
// needed); then the target is widened to the unit the text needs, grown once and spliced with
// no allocation in between, so text taken from the target itself is read before it changes.
// Units: a string source brings its own unit; a char! needs unit 1 up to 7Fh, 2 up to FFFFh and
// 4 above; formed text widens as appended codepoints do (from 80h). A buffer never narrows.
#pragma once
#include "datatypes/action_types.h"
#include "runtime/cell.h"

namespace zel::string_edit {

Cell* insert(Cell* series, Cell* value, const InsertArgs& args);
Cell* change(Cell* series, Cell* value, const InsertArgs& args);
Cell* swap(Cell* series1, Cell* series2);
Cell* take(Cell* series, Cell* part, bool deep, bool last);
Cell* trim(Cell* series, const TrimArgs& args);
Cell* sort(Cell* series, const SortArgs& args);

}  // namespace zel::string_edit
