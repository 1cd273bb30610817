// Changing the case of a char! or of the code points of a string in place.
#include <algorithm>

#include "runtime/case_folding.h"
#include "runtime/code_units.h"
#include "runtime/fire.h"
#include "runtime/memory.h"
#include "runtime/string_widening.h"
#include "runtime/unicode_errors.h"

namespace zel::case_ {
namespace {

bool any_string(u32 type) {
  return type == TYPE_STRING || type == TYPE_FILE || type == TYPE_URL || type == TYPE_TAG ||
         type == TYPE_EMAIL || type == TYPE_REF;
}

// Code points of the string from the buffer start to the tail.
i32 length_of(const SeriesBuffer* s) {
  const u32 unit = memory::unit_of(s);
  if (unit != 1 && unit != 2 && unit != 4) unicode::bad_unit(unit);
  return static_cast<i32>((s->tail - s->offset) / unit);
}

// Clamps the head index to the tail (written back) and returns it.
i32 clamped_head(Cell* value) {
  const i32 head = std::clamp(static_cast<i32>(value->data1), 0,
                              length_of(memory::series_of(value->data2)));
  value->data1 = static_cast<u32>(head);
  return head;
}

// How many code points from the head the /part argument asks for (not yet bounded).
i32 part_count(Cell* value, const Cell* limit) {
  if (type_of(limit) == TYPE_INTEGER) return static_cast<i32>(limit->data2);
  if (type_of(limit) == type_of(value) && limit->data2 == value->data2)
    return static_cast<i32>(limit->data1) - static_cast<i32>(value->data1);
  const Cell refinement{};  // the word /part: symbols do not exist yet
  fire(ErrorCategory::script, script_error::invalid_refine_arg, &refinement, limit);
}

// Stores cp at an index inside the content, widening the buffer when cp needs a larger unit (a
// unit-1 buffer holds up to FFh at a position).
void poke(addr_t node, i32 index, u32 cp) {
  const u32 need = cp <= 0xFF ? 1 : cp <= 0xFFFF ? 2 : 4;
  if (need > memory::unit_of(memory::series_of(node)))
    unicode::widen_to(memory::buffer_of(node), need);
  const SeriesBuffer* s = memory::series_of(node);
  const u32 unit = memory::unit_of(s);
  unicode::write_unit(arena::at(s->offset + static_cast<u32>(index) * unit), unit, cp);
}

}  // namespace

Cell* change_value(Cell* args, i32 part, bool upper) {
  Cell* value = &args[0];
  if (type_of(value) == TYPE_CHAR) {
    value->data2 = static_cast<u32>(change(static_cast<i32>(value->data2), upper));
    return value;
  }
  if (!any_string(type_of(value))) return value;
  const i32 head = clamped_head(value);
  const i32 left = length_of(memory::series_of(value->data2)) - head;
  const i32 n = part < 0 ? left : std::clamp(part_count(value, &args[part]), 0, left);
  for (i32 i = head; i < head + n; ++i) {
    const SeriesBuffer* s = memory::series_of(value->data2);
    const u32 unit = memory::unit_of(s);
    const u32 cp = unicode::read_unit(arena::at(s->offset + static_cast<u32>(i) * unit), unit);
    const u32 changed = static_cast<u32>(change(static_cast<i32>(cp), upper));
    if (changed != cp) poke(value->data2, i, changed);
  }
  return value;
}

}  // namespace zel::case_
