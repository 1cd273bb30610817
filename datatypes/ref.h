// ref!: a string written after an at sign (@abc). It has the string! cell and buffer (type id
// 50); its form is the inherited string form, without the at sign.
#pragma once
#include "datatypes/action_types.h"
#include "runtime/cell.h"

namespace zel::ref {

Cell* push(const Cell* value);
i32 mold(Cell* value, Cell* out, const MoldArgs& args, i32 budget, i32 indent);
void init();

}  // namespace zel::ref
