// The generic comparison of the series searches and sorts.
#include "datatypes/series_compare.h"

#include "datatypes/actions.h"
#include "datatypes/registry.h"

namespace zel::series_compare {

// Logic, the native-to-function type range, routine and any type whose registry row has a compare
// handler go to compare_value with op. Other types compare data1, data2 and data3 in order as
// unsigned words, and the first difference decides: equal data1 with data2 3 against 7 gives -1.
i32 values(Cell* value1, Cell* value2, i32 op) {
  const u32 t = type_of(value1);
  const bool built_in = t == TYPE_LOGIC || (t >= TYPE_NATIVE && t <= TYPE_FUNCTION) ||
                        t == TYPE_ROUTINE;
  if (built_in || datatype::row(t).compare != nullptr) {
    return actions::compare_value(value1, value2, op);
  }
  if (type_of(value2) != t) return -2;
  const u32 a[3] = {value1->data1, value1->data2, value1->data3};
  const u32 b[3] = {value2->data1, value2->data2, value2->data3};
  for (int i = 0; i < 3; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

}  // namespace zel::series_compare
