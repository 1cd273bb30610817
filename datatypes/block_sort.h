// sort of block! (paren! and hash! inherit it): the default record comparison and the sort
// action with /case, /skip, /compare, /part, /all, /reverse and /stable.
//
// Comparison flags passed to the sort engine: bit 0 reverse, bit 1 compare whole records, bits 2
// and up the number of cells per record (with bit 1) or the 0-based field compared (without).
// Values that cannot be ordered against each other sort by datatype id.
#pragma once
#include "runtime/cell.h"

namespace zel::block_sort {

inline constexpr u32 kReverse = 1;
inline constexpr u32 kWholeRecords = 2;

// The default comparison callback of the sort engines; `op` is 7 (sort order) or 8 (/case).
i32 compare_records(const void* a, const void* b, u32 op, u32 flags);

Cell* sort(Cell* series, bool case_, Cell* skip, Cell* comparator, Cell* part, bool all,
           bool reverse, bool stable);

}  // namespace zel::block_sort
