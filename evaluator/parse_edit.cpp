// PARSE's series changes through the action rows of the series' type.
#include "evaluator/parse_edit.h"

#include "datatypes/actions.h"
#include "datatypes/constants.h"
#include "datatypes/integer.h"
#include "evaluator/parse_match.h"
#include "runtime/series.h"
#include "runtime/stack.h"

namespace zel::parse::edit {

// Length is measured before and after the call, because the action's result gives only the new
// position.
i32 insert(Cell* series, const Cell* value, bool only, bool at_tail) {
  const auto fn = actions::lookup<&ActionRow::insert>(type_of(series));
  const i32 before = abs_length(series);
  Cell* v = stack::push(value);
  const Cell result = *fn(series, v, InsertArgs{.only = only, .append = at_tail});
  stack::pop(1);
  const i32 inserted = abs_length(series) - before;
  // An append leaves the head where it was; an insert moves it to the position the action returns.
  if (!at_tail) series->data1 = result.data1;
  return inserted;
}

void change(Cell* series, const Cell* value, i32 part, bool only) {
  const auto fn = actions::lookup<&ActionRow::change>(type_of(series));
  Cell* v = stack::push(value);
  const Cell result = *fn(series, v, InsertArgs{.part = part, .only = only});
  stack::pop(1);
  series->data1 = result.data1;
}

void remove(Cell* series, i32 count) {
  const auto fn = actions::lookup<&ActionRow::remove>(type_of(series));
  // A part cell above the arguments base counts as given.
  stack::push(&constants::unset_value);
  Cell* part = integer::push(count);
  fn(series, part, nullptr);
  stack::pop(2);
}

Cell copy_part(const Cell* series, i32 start, i32 count) {
  // A negative count copies nothing.
  const u32 node = series::copy_part(series->data2, start, count < 0 ? 0 : count);
  return Cell{type_of(series), 0, node, 0};
}

}  // namespace zel::parse::edit
