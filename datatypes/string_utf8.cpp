// UTF-8 bytes of string values.
#include "datatypes/string_utf8.h"

#include "datatypes/string.h"
#include "runtime/utf8_encoder.h"

namespace zel::string_utf8 {

std::string of(Cell* value, i64 part) {
  string::head_address(value);
  const i32 head = static_cast<i32>(value->data1) < 0 ? 0 : static_cast<i32>(value->data1);
  i64 end = string::abs_length_q(value);
  if (part >= 0 && head + part < end) end = head + part;
  std::string out;
  u8 bytes[4];
  for (i32 i = head; i < end; ++i) {
    const i32 n = unicode::cp_to_utf8(static_cast<i32>(string::char_at(value, i)), bytes);
    out.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(n));
  }
  return out;
}

}  // namespace zel::string_utf8
