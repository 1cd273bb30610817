// tag! literal output ("<", the characters, ">", no escaping) and registration.
#include "datatypes/tag.h"

#include "datatypes/registry.h"
#include "datatypes/string.h"
#include "runtime/stack.h"

namespace zel::tag {

namespace {

// A molded tag is written exactly as it is formed; the part argument is passed on, but form
// ignores it.
i32 mold(Cell* value, Cell* out, const MoldArgs& args, i32 budget, i32) {
  return form(value, out, args.part, budget);
}

}  // namespace

Cell* push(const Cell* value) { return stack::push(value); }

// Writes the characters from the head between brackets with no escaping. The budget falls by their
// count plus the two brackets: "a b" at its head turns a budget of 100 into 95.
i32 form(Cell* value, Cell* out, Cell*, i32 budget) {
  string::append_char_to(out, '<');
  const i32 length = string::length_from_head(value);
  string::concatenate(out, value, -1, 0, true, 0);
  string::append_char_to(out, '>');
  return budget - length - 2;
}

// Registered as a child of string!. Only form and mold are given here, and the other slots come
// from the series subtype slots.
void init() {
  datatype::register_(
      TYPE_TAG, TYPE_STRING, "tag!",
      datatype::entries({{Slot::form, &form}, {Slot::mold, &mold}}, datatype::kSeriesSubtypeSlots));
}

}  // namespace zel::tag
