// tag!: a string written between angle brackets. It has the string! cell and buffer (type id
// 44) and inherits every string action except its literal output.
#pragma once
#include "runtime/cell.h"

namespace zel::tag {

Cell* push(const Cell* value);
i32 form(Cell* value, Cell* out, Cell* part, i32 budget);
void init();

}  // namespace zel::tag
