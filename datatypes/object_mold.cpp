// The fields of an object as text.
#include "datatypes/object_mold.h"

#include <cstring>

#include "datatypes/actions.h"
#include "datatypes/block_mold.h"
#include "datatypes/context.h"
#include "datatypes/string.h"
#include "datatypes/symbol.h"
#include "datatypes/word.h"
#include "runtime/cycle_stack.h"
#include "runtime/roots.h"
#include "runtime/stack.h"
#include "runtime/symbols.h"

namespace zel::object {

namespace {

bool handler_name(i32 symbol) {
  i32 length = 0;
  const char* name = symbol_table::name(symbol_table::resolve(symbol), &length);
  // The length that name reports is unused; the comparison relies on the name being
  // NUL-terminated.
  return std::strcmp(name, "on-change*") == 0 || std::strcmp(name, "on-deep-change*") == 0;
}

i32 literal(Cell* out, const char* text, i32 budget) {
  string::concatenate_literal(out, text);
  // The budget drops by the number of characters written.
  return budget - static_cast<i32>(std::strlen(text));
}

}  // namespace

i32 mold_value(Cell* value, Cell* out, const MoldArgs& args, i32 budget, i32 indent) {
  // a part cell not above the arguments base: no /part
  const MoldArgs inner{.part = stack::arguments(), .all = args.all, .flat = args.flat};
  const u32 t = type_of(value);
  // A cell with type 0 is molded as a fresh unset! cell.
  if (t == 0) {
    Cell unset{TYPE_UNSET, 0, 0, 0};
    return actions::lookup<&ActionRow::mold>(TYPE_UNSET)(&unset, out, inner, budget, indent);
  }
  return actions::lookup<&ActionRow::mold>(t)(value, out, inner, budget, indent);
}

i32 mold_body(Cell* object, Cell* out, bool form, const MoldArgs& args, i32 budget, i32 indent) {
  addr_t node = object->data1;
  const NodeRoot keep(node);
  const i32 n = context::word_count(node);
  // An empty object writes nothing, not even a line feed, and is not pushed on the cycle stack.
  if (n == 0) return budget;
  const bool indented = !form && !args.only && !args.flat;
  // The node stays on the cycle stack while its fields are molded. The loop's early exit still
  // reaches the pop.
  cycles::push(node);
  if (indented) budget = literal(out, "\n", budget);
  bool first = true;
  for (i32 i = 0; i < n; ++i) {
    // Once the budget is spent, the remaining fields are skipped.
    if (budget <= 0) break;
    Cell w = *context::get_word_at(node, i);
    if (!args.all && handler_name(static_cast<i32>(w.data2))) continue;
    // Without indentation, a separator goes before every field except the first. With indentation,
    // each field is instead followed by a line feed.
    if (!first && !indented) budget = literal(out, args.flat ? " " : "\n", budget);
    first = false;
    if (indented) budget = mold::indent(out, indent, budget);
    budget = word::form(&w, out, stack::arguments(), budget);
    budget = literal(out, ": ", budget);
    // The value is pushed so that it stays rooted while it is molded.
    Cell* value = stack::push(context::value_at(node, i));
    // A word value gets a quote, so field a holding word b reads "a: 'b".
    if (type_of(value) == TYPE_WORD) budget = literal(out, "'", budget);
    budget = mold_value(value, out, args, budget, indent);
    stack::pop(1);
    if (indented) budget = literal(out, "\n", budget);
  }
  cycles::pop();
  return budget;
}

}  // namespace zel::object
