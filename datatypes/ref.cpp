// ref! literal output and registration.
#include "datatypes/ref.h"

#include "datatypes/registry.h"
#include "datatypes/string.h"
#include "runtime/stack.h"

namespace zel::ref {

Cell* push(const Cell* value) { return stack::push(value); }

i32 mold(Cell* value, Cell* out, const MoldArgs&, i32 budget, i32) {
  string::append_char_to(out, '@');
  const i32 length = string::length_from_head(value);
  string::concatenate(out, value, -1, 0, true, 0);
  return budget - length - 1;
}

void init() {
  using datatype::absent;
  // A ref! is not a path target and takes no appended or put values.
  datatype::register_(TYPE_REF, TYPE_STRING, "ref!",
                      datatype::entries({{Slot::mold, &mold},
                                         {Slot::eval_path, absent},
                                         {Slot::append, absent},
                                         {Slot::put, absent}},
                                        datatype::kSeriesSubtypeSlots));
}

}  // namespace zel::ref
