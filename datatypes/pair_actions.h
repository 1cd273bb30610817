// The action functions of pair! defined in pair_math.cpp, for the registration.
#pragma once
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
Cell* round(Cell* value, Cell* scale, bool even, bool down, bool half_down, bool floor,
            bool ceiling, bool half_ceiling);

}  // namespace zel::pair::action
