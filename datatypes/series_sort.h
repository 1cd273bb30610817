// What the sorts of block! and string! share: the range a /part leaves, the records a /skip
// makes with the field a /compare offset picks, and the engine run.
//
// Flags passed to the sort engines: bit 0 reverse, bit 1 compare whole records, bits 2 and up
// the number of units per record (with bit 1) or the 0-based field compared (without).
#pragma once
#include "datatypes/action_types.h"
#include "runtime/cell.h"
#include "runtime/sort.h"

namespace zel::series_sort {

inline constexpr u32 kReverse = 1;
inline constexpr u32 kWholeRecords = 2;

// Narrows [head, head + length) by the /part argument; false when the sort ends at once (a
// /part before the series' start, which moves the series to its start).
bool apply_part(Cell* series, i32& head, i32& length, Cell* part);

// The length of the range once the series' owner was told of the sort: its handler may have
// cut the series, never below 0.
i32 left_after_owner(const Cell* series, i32 head, i32 length);

// Checks /skip, /all and an integer /compare against the range; answers the engine flags and
// sets `size` to the units per record. `by_function`: /compare holds a function.
u32 record_flags(i32 length, const SortArgs& args, bool by_function, i32& size);

// Runs the stable or the quick engine, raising the errors of a failed merge.
void run(void* base, u32 records, u32 width, u32 context, u32 flags, bool stable,
         sort::Compare compare);

}  // namespace zel::series_sort
