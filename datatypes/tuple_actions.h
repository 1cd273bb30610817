// The action functions of tuple! defined in tuple_math.cpp and tuple_path.cpp, for the
// registration.
#pragma once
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
Cell* eval_path(Cell* parent, Cell* element, Cell* value, Cell* path, Cell* grandparent,
                Cell* previous, i32 index, bool case_, bool get, bool last, bool notify);
Cell* reverse(Cell* value, Cell* part, Cell* skip);

}  // namespace zel::tuple::action
