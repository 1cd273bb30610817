// paren! and the path types (path!, lit-path!, set-path!, get-path!): blocks with another
// meaning for the evaluator. They share the block layout and inherit almost every action from
// block!; this unit gives their constructors, make, to, form and mold.
#pragma once
#include "datatypes/action_types.h"
#include "runtime/cell.h"

namespace zel::path {

// Set the cell's whole header to the type (flags cleared) and push a copy of it.
Cell* push(Cell* cell);
Cell* make_at(Cell* cell, i32 n);
Cell* make(Cell* prototype, Cell* spec, i32 type);
Cell* to(Cell* prototype, Cell* spec, i32 type);
i32 form(Cell* path, Cell* out, Cell* part, i32 budget);
i32 mold(Cell* path, Cell* out, const MoldArgs& args, i32 budget, i32 indent);
void init();

}  // namespace zel::path

namespace zel::lit_path {
Cell* push(Cell* cell);
}  // namespace zel::lit_path

namespace zel::set_path {
Cell* push(Cell* cell);
}  // namespace zel::set_path

namespace zel::get_path {
Cell* push(Cell* cell);
}  // namespace zel::get_path

namespace zel::paren {
Cell* push(Cell* cell);
i32 mold(Cell* paren, Cell* out, const MoldArgs& args, i32 budget, i32 indent);
void init();
}  // namespace zel::paren
