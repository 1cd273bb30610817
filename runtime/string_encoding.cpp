// UTF-8 and UTF-16 copies of strings; see string_encoding.h.
#include "runtime/string_encoding.h"

#include <algorithm>
#include <cstring>

#include "runtime/code_units.h"
#include "runtime/fire.h"
#include "runtime/memory.h"
#include "runtime/unicode_errors.h"
#include "runtime/utf16.h"
#include "runtime/utf8_encoder.h"

namespace zel::unicode {
namespace {

// Byte sizes above this bound raise internal `no-memory` in checked_size, so every size that
// passes fits an i32.
constexpr i64 kMaxBytes = 0x7FFFFFF0;

// The code points of a value from its (clamped) head to the tail.
struct Content {
  // Points at the code point at the (clamped) head; unit is the bytes per stored code point (1, 2
  // or 4) and count the code points from head to tail.
  const u8* head;
  u32 unit;
  i32 count;
  const u8* at(i32 i) const { return head + static_cast<u32>(i) * unit; }
  u32 cp(i32 i) const { return read_unit(at(i), unit); }
};

// Raises bad_unit for any other unit width, and writes the clamped head back into the cell: a head
// of 7 in a 5-code-point string becomes 5, giving count 0.
Content content(Cell* value) {
  const SeriesBuffer* s = memory::series_of(value->data2);
  const u32 unit = memory::unit_of(s);
  if (unit != 1 && unit != 2 && unit != 4) bad_unit(unit);
  const i32 total = static_cast<i32>((s->tail - s->offset) / unit);
  const i32 head = std::clamp(static_cast<i32>(value->data1), 0, total);
  value->data1 = static_cast<u32>(head);
  return {arena::at(s->offset) + static_cast<u32>(head) * unit, unit, total - head};
}

// n code points from the head: all when n is negative or beyond the content.
i32 take(const Content& c, i32 n) { return n < 0 || n > c.count ? c.count : n; }

i32 checked_size(i64 bytes) {
  if (bytes > kMaxBytes) fire(ErrorCategory::internal, internal_error::no_memory);
  return static_cast<i32>(bytes);
}

// Writes UTF-8 of n code points at dst; returns the bytes written.
i32 encode_utf8(const Content& c, i32 n, u8* dst, bool crlf) {
  u8* w = dst;
  for (i32 i = 0; i < n; ++i) {
    const i32 cp = static_cast<i32>(c.cp(i));
    if (crlf && cp == '\n') *w++ = '\r';
    w += cp_to_utf8(cp, w);
  }
  return static_cast<i32>(w - dst);
}

// Writes UTF-16 of n code points at dst; returns the units written, or -1 for a code point
// above 10FFFFh.
i32 encode_utf16(const Content& c, i32 n, u16* dst, bool crlf) {
  // Two-byte units already are UTF-16 units, so without CRs to add they are copied as they stand.
  if (c.unit == 2 && !crlf) {
    std::memcpy(dst, c.head, static_cast<size_t>(n) * 2);
    return n;
  }
  u16* w = dst;
  for (i32 i = 0; i < n; ++i) {
    const i32 cp = static_cast<i32>(c.cp(i));
    if (crlf && cp == '\n') *w++ = '\r';
    const i32 k = cp_to_utf16(cp, w);
    if (k == 0) return -1;
    w += k;
  }
  return static_cast<i32>(w - dst);
}

}  // namespace

// With no work buffer yet (payload 3 is 0), a fresh byte series is made and its node stored in the
// cell; otherwise the buffer is grown only when too small.
u8* get_work_buffer(Cell* value, i32 size) {
  if (value->data3 == 0) {
    const addr_t node = memory::alloc_bytes(size);
    value->data3 = node;
    return arena::at(memory::series_of(node)->offset);
  }
  addr_t b = memory::buffer_of(value->data3);
  if (memory::buffer(b)->size < size) b = memory::expand_series_copy(b, size);
  return arena::at(memory::buffer(b)->offset);
}

u8* to_utf8_buffer(Cell* value, i32& length, bool crlf) {
  const Content before = content(value);
  const i32 n = take(before, length);
  // Worst-case UTF-8 bytes per code point: unit 1 needs at most 2, unit 2 at most 3, unit 4 at
  // most 4. The extra one of n + 1 covers the NUL: 10 code points of unit 2 get 3 × 11 = 33 bytes.
  const i64 per_unit = before.unit == 4 ? 4 : before.unit + 1;
  u8* out = get_work_buffer(value, checked_size(per_unit * (static_cast<i64>(n) + 1)));
  // The content is read again because get_work_buffer allocates, which may leave the earlier head
  // pointer stale.
  const i32 written = encode_utf8(content(value), n, out, crlf);
  out[written] = 0;
  length = written;
  return out;
}

u8* to_utf8_part(Cell* value, i32& length, bool crlf) {
  return to_utf8_buffer(value, length, crlf);
}

u8* to_utf8(Cell* value, i32& length) { return to_utf8_buffer(value, length, false); }

i32 write_utf8(Cell* value, u8* dst, i32 n, bool nul) {
  const Content c = content(value);
  const i32 written = encode_utf8(c, take(c, n), dst, false);
  if (nul) dst[written] = 0;
  return written;
}

i32 write_utf8_bounded(Cell* value, u8* dst, i32 room, i32 n, bool nul) {
  const Content c = content(value);
  const i32 count = n <= 0 ? c.count : take(c, n);
  // One byte is held back for the NUL; with room 0 and nul set, nothing is written at all.
  i32 left = nul ? room - 1 : room;
  i32 written = 0;
  for (i32 i = 0; i < count && left > 0; ++i) {
    const i32 k = cp_to_utf8_part(static_cast<i32>(c.cp(i)), dst + written, left);
    written += k;
    left -= k;
  }
  if (nul && room > 0) dst[written] = 0;
  return written;
}

u16* to_utf16_part(Cell* value, i32& length, bool crlf) {
  const Content before = content(value);
  const i32 n = take(before, length);
  // The size is 2 bytes per code point, 2 for the NUL, plus what utf16_extra_size counts between
  // the head and the n-th code point.
  const i64 extra = utf16_extra_size(before.head, before.at(n), before.unit);
  u8* out = get_work_buffer(value, checked_size(2 * static_cast<i64>(n) + 2 + extra));
  u16* units = static_cast<u16*>(static_cast<void*>(out));
  const i32 written = encode_utf16(content(value), n, units, crlf);
  // Null is returned before length is set, so the caller's length keeps its value.
  if (written < 0) return nullptr;
  units[written] = 0;
  length = written;
  return units;
}

u16* to_utf16(Cell* value) {
  // A length of -1 takes every code point from the head.
  i32 length = -1;
  return to_utf16_part(value, length, true);
}

}  // namespace zel::unicode
