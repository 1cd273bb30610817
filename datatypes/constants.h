// The shared constant cells: unset, none, true and false (static cells set once). Functions
// answer their addresses instead of making a cell; callers copy them and never modify them.
#pragma once
#include "runtime/cell.h"

namespace zel::constants {

inline Cell unset_value{TYPE_UNSET, 0, 0, 0};
inline Cell none_value{TYPE_NONE, 0, 0, 0};
inline Cell true_value{TYPE_LOGIC, 1, 0, 0};
inline Cell false_value{TYPE_LOGIC, 0, 0, 0};



}  // namespace zel::constants
