// The action functions of tuple! defined in tuple_math.cpp and tuple_path.cpp, for the
// registration.
#pragma once
#include "datatypes/action_types.h"
#include "runtime/cell.h"

namespace zel::tuple::action {

Cell* add();
Cell* subtract();
Cell* multiply();
Cell* divide();
Cell* remainder();
Cell* and_tilde();
Cell* or_tilde();
Cell* xor_tilde();
Cell* eval_path(Cell* parent, Cell* element, Cell* value, const EvalPathArgs& args);
Cell* reverse(Cell* value, Cell* part, Cell* skip);

}  // namespace zel::tuple::action
