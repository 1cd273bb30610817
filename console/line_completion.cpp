// The call of the language's completion (line_completion.h).
#include "console/line_completion.h"

#include <string>

#include "datatypes/block.h"
#include "datatypes/constants.h"
#include "datatypes/string.h"
#include "datatypes/string_search.h"
#include "datatypes/system_fields.h"
#include "evaluator/callbacks.h"
#include "runtime/roots.h"
#include "runtime/stack.h"

namespace zel::terminal {

namespace {

constexpr const char* kCompleteInput = "zel-complete-input";

// Builds the line as a new string whose head index is the cursor, so the completion sees where the
// cursor stands; it is pushed while being filled and popped before returning, and the caller roots
// the copy.
Cell line_at_cursor(const std::u32string& line, std::size_t cursor) {
  Cell* s = string::make_at(stack::push(&constants::none_value), static_cast<i32>(line.size()));
  for (const char32_t c : line) string::append_char_to(s, c);
  s->data1 = static_cast<u32>(cursor);
  Cell made = *s;
  stack::pop(1);
  return made;
}

}  // namespace

std::u32string chars_of(const Cell* s, i32 from) {
  std::u32string text;
  const i32 length = string::abs_length_q(s);
  // A negative `from` starts at index 0.
  for (i32 i = from < 0 ? 0 : from; i < length; ++i) text.push_back(string::char_at(s, i));
  return text;
}

Completion complete_line(const std::u32string& line, std::size_t cursor) {
  Completion c;
  const Cell* fn = system_fields::global(kCompleteInput);
  // Without a function under that global the count stays 0, which means nothing to complete.
  if (fn == nullptr || type_of(fn) != TYPE_FUNCTION) return c;
  Cell function = *fn;
  const CellRoot keep_function(function);
  Cell text = line_at_cursor(line, cursor);
  const CellRoot keep_text(text);
  Cell result = callbacks::call(&function, kCompleteInput, {&text, &constants::true_value}, 0);
  const CellRoot keep_result(result);
  if (type_of(&result) != TYPE_BLOCK) return c;
  const i32 n = block::length_from_head(&result);
  for (i32 i = 0; i < n; ++i) {
    const Cell* value = block::head_cell(&result) + i;
    // One value that is not a string voids the whole answer, count included.
    if (!string::any_string_q(type_of(value))) return Completion{};
    if (i == 0) {
      c.completed = chars_of(value, 0);
      // The cursor is the first value's head index clamped to the completed text; a head of 12 in
      // a 10-character text gives cursor 10.
      const i32 head = static_cast<i32>(value->data1);
      c.cursor = head < 0 ? 0 : static_cast<std::size_t>(head);
      if (c.cursor > c.completed.size()) c.cursor = c.completed.size();
    } else {
      c.listed.push_back(chars_of(value, static_cast<i32>(value->data1)));
    }
  }
  // An empty block answers count 0.
  c.count = static_cast<std::size_t>(n);
  return c;
}

}  // namespace zel::terminal
