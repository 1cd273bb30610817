// The argument shape of each natives-table and actions-table entry: what its boot definition
// lets a call push (argument typesets, refinements, local and refinement counts, in spec order).
// A native's code reads its arguments and refinement flags by position and trusts their types,
// so a native! or action! made later with another spec must keep that shape: each argument
// accepting no type the entry's own does not, and no cell fewer or more.
#pragma once
#include "runtime/cell.h"

namespace zel::native_shape {

// Records the shape of a boot-defined native! or action! value as its entry's own, and keeps the
// value itself as the entry's registered value.
void record(const Cell* value);
// The registered value of a natives-table (type native!) or actions-table (action!) entry, or
// null when none was recorded in this runtime. Valid until the next allocation.
const Cell* registered(u32 type, u32 index);
// Forgets the recorded shapes and registered values: a new runtime records its own (runtime
// initialisation).
void reset();
// Whether the value (a native! or action!) fits the shape recorded for its entry; true when none
// was recorded.
bool fits_q(const Cell* value);

}  // namespace zel::native_shape
