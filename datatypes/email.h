// email!: a string written as it is (name@host). It has the string! cell and buffer (type id
// 45), inherits the string actions, molds without quotes and answers the path selectors `user`
// (the text before the first at sign) and `host` (the text after it).
#pragma once
#include "datatypes/action_types.h"
#include "runtime/cell.h"

namespace zel::email {

Cell* push(const Cell* value);
i32 mold(Cell* value, Cell* out, const MoldArgs& args, i32 budget, i32 indent);
Cell* eval_path(Cell* parent, Cell* element, Cell* value, const EvalPathArgs& args);
void init();

}  // namespace zel::email
