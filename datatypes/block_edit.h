// The block! actions that add, replace or take out cells, and copy with /deep and /types:
// insert (and append), change, take, swap, trim and copy. paren!, the path types and hash!
// inherit them.
//
// Cells copied from a source are read only after the target buffer has grown, so a source on
// the same buffer (or one the growth moved) is always read at its current place; no cell copy is
// kept across an allocation. Counts whose size would not fit raise internal `no-memory` before
// anything changes.
#pragma once
#include "datatypes/action_types.h"
#include "runtime/cell.h"

namespace zel::block_edit {

Cell* insert(Cell* series, Cell* value, const InsertArgs& args);
Cell* change(Cell* series, Cell* value, const InsertArgs& args);
Cell* take(Cell* series, Cell* part, bool deep, bool last);
Cell* swap(Cell* series1, Cell* series2);
Cell* trim(Cell* series, const TrimArgs& args);
Cell* copy(Cell* series, Cell* result, Cell* part, bool deep, Cell* types);

// Whether copy/deep copies a value of this type (the series types with contents of their own).
bool deep_copied_q(u32 type);

}  // namespace zel::block_edit
