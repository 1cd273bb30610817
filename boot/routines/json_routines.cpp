// The JSON reader's escape routine: the escapes of a string literal's text resolved in place.
//
// The string is rewritten from its head: every character read is written back at an index that
// never passes the one being read, so no room is ever needed; a code point wider than the
// buffer's units widens it, which keeps character indexes. Surrogate escapes come in pairs and
// join into one code point; anything else the escape rules do not allow raises invalid-data.
#include "boot/routines/json_escapes.h"
#include "boot/routines/routine_tables.h"
#include "datatypes/hex_digits.h"
#include "datatypes/string.h"
#include "runtime/fire.h"
#include "runtime/memory.h"
#include "runtime/stack.h"

namespace zel::routines {

namespace {

[[noreturn]] void malformed(const Cell* text) {
  fire(ErrorCategory::script, script_error::invalid_data, text);
}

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

void json_unescape() {
  Cell* text = stack::arguments();
  string::head_address(text);  // clamps the head to the tail
  const i32 length = string::abs_length_q(text);
  i32 read = static_cast<i32>(text->data1);
  i32 write = read;
  while (read < length) {
    u32 c = string::char_at(text, read++);
    if (c == '\\') {
      if (read >= length) malformed(text);
      const u32 kind = string::char_at(text, read++);
      if (kind == 'u') {
        i32 code = hex4(text, read, length);
        if (code < 0) malformed(text);
        read += 4;
        if (code >= 0xD800 && code <= 0xDBFF) {
          if (read + 2 > length || string::char_at(text, read) != '\\' ||
              string::char_at(text, read + 1) != 'u') {
            malformed(text);
          }
          const i32 low = hex4(text, read + 2, length);
          if (low < 0xDC00 || low > 0xDFFF) malformed(text);
          read += 6;
          code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        c = static_cast<u32>(code);
      } else {
        c = json::simple_escape(kind);
        if (c == json::kNoEscape) malformed(text);
      }
    }
    string::overwrite_char(memory::buffer_of(text->data2), write++, c);
  }
  string::truncate_at(memory::buffer_of(text->data2), write);
  stack::set_last(text);
}

constexpr Entry kJson[] = {
    {"json-unescape", &json_unescape},
};

}  // namespace

std::span<const Entry> json_table() { return kJson; }

}  // namespace zel::routines
