// The series changes PARSE makes (input-changing rules, collect targets), through the datatype
// functions of the series' own type: insert, append, change, remove and copy of a part.
//
// Every call may allocate: the series cells passed must be value-stack slots or rooted. A type
// without the action raises `expect-arg` as any action call would.
#pragma once
#include "runtime/cell.h"

namespace zel::parse::edit {

// Inserts the value at the series' head (at its tail with `at_tail`); the cell's head moves
// past what was inserted. Answers the number of units inserted.
i32 insert(Cell* series, const Cell* value, bool only, bool at_tail);
// Replaces `part` units at the series' head by the value; the cell's head ends just past the
// replacement.
void change(Cell* series, const Cell* value, i32 part, bool only);
// Removes `count` units at the series' head.
void remove(Cell* series, i32 count);
// A new series of the same type holding `count` units from absolute index `start`.
Cell copy_part(const Cell* series, i32 start, i32 count);

}  // namespace zel::parse::edit
