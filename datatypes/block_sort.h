// sort of block! (paren! and hash! inherit it): the default record comparison and the sort
// action with /case, /skip, /compare, /part, /all, /reverse and /stable. Values that cannot be
// ordered against each other sort by datatype id; the engine flags are series_sort's.
#pragma once
#include "datatypes/action_types.h"
#include "runtime/cell.h"

namespace zel::block_sort {

// The default comparison callback of the sort engines; `op` is 7 (sort order) or 8 (/case).
i32 compare_records(const void* a, const void* b, u32 op, u32 flags);

Cell* sort(Cell* series, const SortArgs& args);

}  // namespace zel::block_sort
