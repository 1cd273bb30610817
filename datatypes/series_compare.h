// The generic comparison of the series searches and sorts.
#pragma once
#include "runtime/cell.h"

namespace zel::series_compare {

// The generic comparison for searching and sorting: the compare action of the first value's
// type; a type that has none (yet) compares two of its values by their payload words, and
// answers -2 against any other type.
i32 values(Cell* value1, Cell* value2, i32 op);

}  // namespace zel::series_compare
