// UTF-16 helpers; see utf16.h.
#include "runtime/utf16.h"

#include "runtime/code_units.h"
#include "runtime/utf8_encoder.h"

namespace zel::unicode {

i32 cp_to_utf16(i32 cp, u16* dst) {
  // The cast makes a negative cp huge, so it fails the first test and returns 0 at the second.
  // Example: 1F600h gives v = F600h, then D800h | 3Dh = D83Dh and DC00h | 200h = DE00h.
  const u32 c = static_cast<u32>(cp);
  if (c <= 0xFFFF) {
    dst[0] = static_cast<u16>(c);
    return 1;
  }
  if (c > kMaxCodePoint) return 0;
  const u32 v = c - 0x10000;
  dst[0] = static_cast<u16>(0xD800 | (v >> 10));
  dst[1] = static_cast<u16>(0xDC00 | (v & 0x3FF));
  return 2;
}

u32 utf16_unit_size(const u8* src, i32 count) {
  u32 unit = 1;
  for (i32 i = 0; i < count; ++i) {
    // Units are little-endian, so the odd byte of each pair is the high one; a surrogate ends the
    // scan at once.
    const u8 high = src[2 * i + 1];
    if (high >= 0xD8 && high <= 0xDF) return 4;
    if (high != 0) unit = 2;
  }
  return unit;
}

i32 utf16_extra_size(const u8* start, const u8* end, u32 unit) {
  i32 n = 0;
  // p steps a whole unit at a time, so end is expected to lie a multiple of unit past start.
  for (const u8* p = start; p < end; p += unit) {
    const u32 c = read_unit(p, unit);
    if (c == '\n' || c >= 0x10000) n += 2;
  }
  return n;
}

}  // namespace zel::unicode
