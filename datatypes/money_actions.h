// The action functions of money! defined in its several units, for the registration.
#pragma once
#include "datatypes/action_types.h"
#include "runtime/cell.h"

namespace zel::money::action {

i32 form(Cell* value, Cell* out, Cell* part, i32 budget);
i32 mold(Cell* value, Cell* out, const MoldArgs& args, i32 budget, i32 indent);
Cell* add();
Cell* subtract();
Cell* multiply();
Cell* divide();
Cell* remainder();
Cell* round(Cell* value, Cell* scale, const RoundModes& modes);

}  // namespace zel::money::action
