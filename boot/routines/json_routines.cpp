// The JSON reader's escape routine, resolving a string literal's escapes in place, and the
// nesting limit the codec's functions share with the native roads.
//
// The string is rewritten from its head: every character read is written back at an index that
// never passes the one being read, so no room is ever needed; a code point wider than the
// buffer's units widens it, which keeps character indexes. Surrogate escapes come in pairs and
// join into one code point. The escapes are checked before anything is written, so text whose
// escapes do not resolve (a lone surrogate) raises invalid-data holding the text as it was given.
#include "boot/routines/json_text.h"
#include "boot/routines/routine_tables.h"
#include "datatypes/hex_digits.h"
#include "datatypes/string.h"
#include "runtime/fire.h"
#include "runtime/memory.h"
#include "runtime/stack.h"

namespace zel::routines {

namespace {

// The value of the four hexadecimal digits after "\u" at index `at`, or -1.
i32 hex4(const Cell* text, i32 at, i32 length) {
  if (at + 4 > length) return -1;
  i32 value = 0;
  for (i32 i = 0; i < 4; ++i) {
    const int digit = hex_digit_value(string::char_at(text, at + i));
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

constexpr i64 kUnresolved = -1;

// The code point of the character or escape at `read`, which moves past it; kUnresolved for an
// escape the rules do not allow, a high surrogate not followed at once by an escaped low one, or
// a low surrogate with no high one before it: a lone surrogate is no character, and written out
// it would make text that is not UTF-8.
i64 next_char(const Cell* text, i32& read, i32 length) {
  const u32 c = string::char_at(text, read++);
  if (c != '\\') return c;
  if (read >= length) return kUnresolved;
  const u32 kind = string::char_at(text, read++);
  if (kind != 'u') {
    const u32 simple = json::simple_escape(kind);
    return simple == json::kNoEscape ? kUnresolved : simple;
  }
  const i32 code = hex4(text, read, length);
  if (code < 0) return kUnresolved;
  read += 4;
  if (code >= 0xDC00 && code <= 0xDFFF) return kUnresolved;
  if (code < 0xD800 || code > 0xDBFF) return code;
  if (read + 2 > length || string::char_at(text, read) != '\\' ||
      string::char_at(text, read + 1) != 'u') {
    return kUnresolved;
  }
  const i32 low = hex4(text, read + 2, length);
  if (low < 0xDC00 || low > 0xDFFF) return kUnresolved;
  read += 6;
  return 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
}

// json-unescape str: the string, its escapes resolved in place.
void json_unescape() {
  Cell* text = stack::arguments();
  string::head_address(text);  // clamps the head to the tail
  const i32 length = string::abs_length_q(text);
  const i32 from = static_cast<i32>(text->data1);
  for (i32 read = from; read < length;) {
    if (next_char(text, read, length) == kUnresolved) {
      fire(ErrorCategory::script, script_error::invalid_data, text);
    }
  }
  i32 write = from;
  for (i32 read = from; read < length;) {
    const u32 c = static_cast<u32>(next_char(text, read, length));
    string::overwrite_char(memory::buffer_of(text->data2), write++, c);
  }
  string::truncate_at(memory::buffer_of(text->data2), write);
  stack::set_last(text);
}

// json-max-depth: how deep arrays and objects may nest.
void json_max_depth() {
  const Cell depth{TYPE_INTEGER, 0, static_cast<u32>(json::kMaxDepth), 0};
  stack::set_last(&depth);
}

constexpr Entry kJson[] = {
    {"json-unescape", &json_unescape},
    {"json-max-depth", &json_max_depth},
};

}  // namespace

std::span<const Entry> json_table() { return kJson; }

}  // namespace zel::routines
