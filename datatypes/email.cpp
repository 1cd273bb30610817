// email! literal output, the user and host path selectors, and registration.
#include "datatypes/email.h"

#include "datatypes/action_entries.h"
#include "datatypes/registry.h"
#include "datatypes/string.h"
#include "datatypes/string_make.h"
#include "runtime/fire.h"
#include "runtime/stack.h"
#include "runtime/symbols.h"

namespace zel::email {

namespace {

// Values of these types go into a path write as they are, without being formed; email! is one of
// them.
bool text_type_q(u32 t) {
  return t == TYPE_STRING || t == TYPE_FILE || t == TYPE_URL || t == TYPE_TAG || t == TYPE_EMAIL ||
         t == TYPE_REF;
}

// The name is interned on each call, and both sides are compared after resolve.
bool named_q(const Cell* word, const char* name, i32 length) {
  return symbol_table::resolve(static_cast<i32>(word->data2)) ==
         symbol_table::resolve(symbol_table::make(name, length));
}

// When args.path is null, the error carries none in place of the path.
[[noreturn]] void invalid_path(const Cell* path, const Cell* element) {
  const Cell p = path ? *path : Cell{TYPE_NONE, 0, 0, 0};
  const Cell e = *element;
  fire(ErrorCategory::script, script_error::invalid_path, &p, &e);
}

// A new string on the stack with the codepoints [from, from + count) of the value's buffer.
Cell* push_part(Cell* value, i32 from, i32 count) {
  Cell* made = string::make_at(stack::alloc_slot(), count);
  // Copies one codepoint at a time into a fresh string of exactly `count` capacity.
  for (i32 i = 0; i < count; ++i) string::append_char_to(made, string::char_at(value, from + i));
  return made;
}

// The text that replaces a part: a string's characters, any other value formed.
Cell* push_text(Cell* value) {
  // Either branch pushes exactly one slot, which eval_path pops after inserting it. Other values
  // are formed with no length cap.
  if (text_type_q(type_of(value))) return stack::push(value);
  Cell* made = string::make_at(stack::alloc_slot(), 16);
  actions::form(value, made, nullptr, INT32_MAX);
  return made;
}

}  // namespace

Cell* push(const Cell* value) { return stack::push(value); }

// The text from the head is written with no quotes, and the budget drops by its length.
i32 mold(Cell* value, Cell* out, const MoldArgs&, i32 budget, i32) {
  const i32 length = string::length_from_head(value);
  string::concatenate(out, value, -1, 0, true, 0);
  return budget - length;
}

// Integer elements behave exactly as they do on string!.
Cell* eval_path(Cell* parent, Cell* element, Cell* value, const EvalPathArgs& args) {
  if (type_of(element) == TYPE_INTEGER) {
    return string::eval_path(parent, element, value, args);
  }
  const bool user = type_of(element) == TYPE_WORD && named_q(element, "user", 4);
  const bool host = type_of(element) == TYPE_WORD && named_q(element, "host", 4);
  if (!user && !host) invalid_path(args.path, element);
  const i32 length = string::length_from_head(parent);
  const i32 head = static_cast<i32>(parent->data1);
  const i32 at = string::find_char(parent, '@');
  const i32 split = at < 0 ? length : at;
  const i32 from = user ? 0 : (at < 0 ? length : split + 1);
  const i32 count = user ? split : length - from;
  if (value == nullptr) return push_part(parent, head + from, count);
  Cell* text = push_text(value);
  // The old part is removed, then the new text is inserted at the same offset, so the at sign and
  // the other part stay.
  string::remove_part_at(parent, head + from, count);
  string::concatenate(parent, text, -1, from, false, 1);
  stack::pop(1);
  return value;
}

// email! is registered under string! with its own mold and eval_path only.
void init() {
  datatype::register_(TYPE_EMAIL, TYPE_STRING, "email!",
                      datatype::entries({{Slot::mold, &mold}, {Slot::eval_path, &eval_path}},
                                        datatype::kSeriesSubtypeSlots));
}

}  // namespace zel::email
