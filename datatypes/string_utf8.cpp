// UTF-8 bytes of string values.
#include "datatypes/string_utf8.h"

#include "datatypes/string.h"
#include "runtime/code_units.h"
#include "runtime/memory.h"
#include "runtime/utf8_encoder.h"

namespace zel::string_utf8 {

std::string of(Cell* value, i64 part) {
  string::head_address(value);
  const i32 head = static_cast<i32>(value->data1) < 0 ? 0 : static_cast<i32>(value->data1);
  i64 end = string::abs_length_q(value);
  if (part >= 0 && head + part < end) end = head + part;
  std::string out;
  if (end <= head) return out;
  // Nothing below allocates in the arena, so the units are read in place; a bad unit is
  // reported by char_at as everywhere.
  const SeriesBuffer* s = memory::series_of(value->data2);
  const u32 unit = memory::unit_of(s);
  if (unit != 1 && unit != 2 && unit != 4) string::char_at(value, head);
  const u8* units = arena::at(s->offset);
  out.reserve(static_cast<size_t>(end - head));
  u8 bytes[4];
  for (i64 i = head; i < end; ++i) {
    const u32 cp = unicode::read_unit(units + static_cast<u64>(i) * unit, unit);
    if (cp < 0x80) {
      out += static_cast<char>(cp);
      continue;
    }
    const i32 n = unicode::cp_to_utf8(static_cast<i32>(cp), bytes);
    out.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(n));
  }
  return out;
}

}  // namespace zel::string_utf8
