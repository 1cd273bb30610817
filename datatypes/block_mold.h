// block!: mold and form (new-line markers, indentation, cycle markers), make, to, compare and
// path access; the registration of block!. paren!, hash! and the path types reuse these.
#pragma once
#include "datatypes/action_types.h"
#include "runtime/cell.h"

namespace zel::block {

i32 mold_each(Cell* block, Cell* out, const MoldArgs& args, i32 budget, i32 indent);
i32 mold(Cell* block, Cell* out, const MoldArgs& args, i32 budget, i32 indent);
i32 form(Cell* block, Cell* out, Cell* part, i32 budget);
Cell* make(Cell* prototype, Cell* spec, i32 type);
Cell* to(Cell* prototype, Cell* spec, i32 type);
i32 compare_each(Cell* value1, Cell* value2, i32 op);
i32 compare(Cell* value1, Cell* value2, i32 op);
Cell* eval_path(Cell* parent, Cell* element, Cell* value, const EvalPathArgs& args);
void init();

}  // namespace zel::block

namespace zel::mold {
// Appends four spaces per level to the output; returns the budget charged 4 per level.
i32 indent(Cell* out, i32 levels, i32 budget);
}  // namespace zel::mold
