// handle! makers, literal output and comparison, and registration.
#include "datatypes/handle.h"

#include "datatypes/block.h"
#include "datatypes/registry.h"
#include "datatypes/string.h"
#include "runtime/stack.h"

namespace zel::handle {

// Writes a handle cell with the class in payload 1, the native value in payload 2 and all bits set
// in payload 3. The class is stored as given, without a range check. For example, value 5 with
// class window (3) gives {TYPE_HANDLE, 3, 5, 0xFFFFFFFF}.
Cell* make_at(Cell* cell, i32 value, i32 class_) {
  *cell = Cell{TYPE_HANDLE, static_cast<u32>(class_), static_cast<u32>(value), 0xFFFFFFFF};
  return cell;
}

Cell* make_in(Cell* block, i32 value, i32 class_) {
  // Appends a new cell at the block's tail and fills it through make_at.
  return make_at(block::alloc_tail(block), value, class_);
}

Cell* push(i32 value, i32 class_) {
  // Builds the same cell layout as make_at in a local cell before handing it to the stack.
  const Cell c{TYPE_HANDLE, static_cast<u32>(class_), static_cast<u32>(value), 0xFFFFFFFF};
  return stack::push(&c);
}

Cell* push_null() { return push(0, null); }

// Writes the handle into the cell that stack::arguments() gives, replacing what that slot held.
Cell* box(i32 value, i32 class_) { return make_at(stack::arguments(), value, class_); }

i32 form(Cell* value, Cell* out, Cell*, i32 budget) {
  // Writes the native value (payload 2) in hex followed by 'h'. The class is not shown, and the
  // budget is charged a fixed 9 whatever length was written.
  string::concatenate_literal(out, string::int_to_hex(static_cast<i32>(value->data2), false));
  string::append_char_to(out, 'h');
  return budget - 9;
}

i32 mold(Cell* value, Cell* out, const MoldArgs& args, i32 budget, i32) {
  // Without the all refinement, mold writes only the type name.
  if (!args.all) {
    string::concatenate_literal(out, "handle!");
    return budget - 7;
  }
  string::concatenate_literal(out, "#[handle! ");
  budget = form(value, out, args.part, budget - 10);
  const i32 class_ = static_cast<i32>(value->data1);
  // Only classes 1 to 5 add a name, which keeps the index inside kClassNames. Class 0 (null) and
  // out-of-range classes add nothing. For example, class 4 appends " font" and costs 5.
  if (class_ > 0 && class_ <= rich_text) {
    string::append_char_to(out, ' ');
    string::concatenate_literal(out, kClassNames[class_]);
    budget -= 1 + static_cast<i32>(__builtin_strlen(kClassNames[class_]));
  }
  string::append_char_to(out, ']');
  return budget - 1;
}

i32 compare(Cell* value1, Cell* value2, i32) {
  // A second value that is not a handle counts as greater. Only the native values are compared, so
  // fd 3 and window 3 compare equal (0).
  if (type_of(value2) != TYPE_HANDLE) return 1;
  const i32 a = static_cast<i32>(value1->data2);
  const i32 b = static_cast<i32>(value2->data2);
  return a == b ? 0 : (a < b ? -1 : 1);
}

void init() {
  // Registers handle! under integer!. Form, mold and compare are its own, and every other slot is
  // absent.
  datatype::register_(
      TYPE_HANDLE, TYPE_INTEGER, "handle!",
      datatype::entries({{Slot::form, &form}, {Slot::mold, &mold}, {Slot::compare, &compare}},
                        datatype::absent));
}

}  // namespace zel::handle
