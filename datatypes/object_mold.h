// Writing the fields of an object (object!, error!, port!): shared by form and mold of objects
// and by the mold of errors.
#pragma once
#include "datatypes/action_types.h"
#include "runtime/cell.h"

namespace zel::object {

// Appends the fields of the object. `form` writes values molded without indentation, fields
// separated by line feeds; mold without /only starts with a line feed and indents each field at
// `indent` levels, each followed by a line feed; /flat separates fields by one space. The
// handler fields on-change* and on-deep-change* are left out unless /all. Answers the budget.
i32 mold_body(Cell* object, Cell* out, bool form, const MoldArgs& args, i32 budget, i32 indent);

// The generic mold of any value (its type's mold action), with /only and /part off.
i32 mold_value(Cell* value, Cell* out, const MoldArgs& args, i32 budget, i32 indent);

}  // namespace zel::object
