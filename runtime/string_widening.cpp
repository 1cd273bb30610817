// In-place widening of string buffers; see string_widening.h.
#include "runtime/string_widening.h"

#include "runtime/code_units.h"
#include "runtime/fire.h"
#include "runtime/memory.h"
#include "runtime/unicode_errors.h"

namespace zel::unicode {
namespace {

// Units are rewritten from the last down to the first; unit i goes to byte i*to, which is never
// below i*from, so no unit still to be read is overwritten (from 1 to 2 with 3 units: unit 2 moves
// to bytes 4-5, then unit 1 to 2-3, then unit 0 to 0-1).
addr_t widen(addr_t b, u32 from, u32 to) {
  const SeriesBuffer* s = memory::buffer(b);
  const u32 count = (s->tail - s->offset) / from;
  // Room for the widened units plus one more unit, e.g. 10 units from 1 to 4 need 44 bytes.
  const i64 needed = static_cast<i64>(count) * to + to;
  if (s->size < needed) {
    // A need above 0x7FFFFFF0 could not be passed on as an i32 size, so it raises no_memory.
    if (needed > 0x7FFFFFF0) fire(ErrorCategory::internal, internal_error::no_memory);
    b = memory::expand_series_copy(b, static_cast<i32>(needed));
  }
  // The header is read again because the expansion may have replaced the buffer.
  SeriesBuffer* w = memory::buffer(b);
  u8* base = arena::at(w->offset);
  for (u32 i = count; i-- > 0;) write_unit(base + i * to, to, read_unit(base + i * from, from));
  w->tail = w->offset + count * to;
  // The unit bits hold the unit size itself, so the new size is stored as it is.
  w->flags = (w->flags & ~series_flag::unit_mask) | to;
  return b;
}

}  // namespace

addr_t widen_1_2(addr_t buffer) { return widen(buffer, 1, 2); }
addr_t widen_1_4(addr_t buffer) { return widen(buffer, 1, 4); }
addr_t widen_2_4(addr_t buffer) { return widen(buffer, 2, 4); }

addr_t widen_to(addr_t buffer, u32 to) {
  const u32 from = memory::unit_of(memory::buffer(buffer));
  if (from != 1 && from != 2 && from != 4) bad_unit(from);
  if (to != 2 && to != 4) bad_unit(to);
  // A buffer that is already as wide or wider comes back unchanged, so widen_to(b, 2) on a unit-4
  // buffer does not narrow it.
  return from >= to ? buffer : widen(buffer, from, to);
}

}  // namespace zel::unicode
