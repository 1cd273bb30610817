// string!: make, to, path access and the registration of its action table. make and to serve
// every string type (string!, file!, url!, tag!, email!, ref!).
#pragma once
#include "datatypes/action_types.h"
#include "runtime/cell.h"

namespace zel::string {

Cell* make(Cell* cell, Cell* spec, i32 type);
Cell* to(Cell* cell, Cell* spec, i32 type);
Cell* load_utf8_checked(const u8* bytes, i32 count);
Cell* eval_path(Cell* parent, Cell* element, Cell* value, const EvalPathArgs& args);
void init();

}  // namespace zel::string
