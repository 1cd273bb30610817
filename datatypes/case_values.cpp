// uppercase and lowercase of values.
#include "datatypes/case_values.h"

#include "datatypes/series.h"
#include "datatypes/series_owner.h"
#include "datatypes/string_search.h"
#include "runtime/case_folding.h"
#include "runtime/stack.h"

namespace zel::case_values {

// Only any-string values are counted and reported to the owner; a char! or other value goes
// straight to the case folding with no count (-1).
Cell* change(Cell* args, i32 part, bool upper) {
  Cell* value = &args[0];
  if (!string::any_string_q(type_of(value))) return case_::change_value(args, -1, upper);
  series::clamp_head(value);
  const i32 head = series::head_index(value) < 0 ? 0 : series::head_index(value);
  const i32 left = series::abs_length_q(value) - head;
  i32 n = part < 0 ? left : series::part_count(value, &args[part]);
  // The count is clamped to what lies between head and tail. For example, head 2 of length 10 with
  // a /part count of 20 gives 8, and a negative count gives 0.
  n = n < 0 ? 0 : (n > left ? left : n);
  const owner::Event event = upper ? owner::Event::uppercase : owner::Event::lowercase;
  Cell* work = stack::push(value);
  // Pushed right after the copy so the folding reads it as argument 1. The copy is written back
  // before both cells are popped.
  const Cell count{TYPE_INTEGER, 0, static_cast<u32>(n), 0};
  stack::push(&count);
  case_::change_value(work, 1, upper);
  *value = *work;
  stack::pop(2);
  owner::check(value, event, nullptr, head, n);
  return value;
}

}  // namespace zel::case_values
