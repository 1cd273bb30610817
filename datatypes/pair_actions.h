// The action functions of pair! defined in pair_math.cpp, for the registration.
#pragma once
#include "datatypes/action_types.h"
#include "runtime/cell.h"

namespace zel::pair::action {

Cell* add();
Cell* subtract();
Cell* multiply();
Cell* divide();
Cell* remainder();
Cell* and_tilde();
Cell* or_tilde();
Cell* xor_tilde();
Cell* round(Cell* value, Cell* scale, const RoundModes& modes);

}  // namespace zel::pair::action
