// UTF-8 encoders: one to four bytes by the size of the code point.
#include "runtime/utf8_encoder.h"

#include <algorithm>

#include "runtime/code_units.h"
#include "runtime/unicode_errors.h"

namespace zel::unicode {

i32 cp_to_utf8_size(i32 cp) {
  // The cast turns a negative cp into a value above kMaxCodePoint, so it falls through to
  // invalid_char, which does not return.
  const u32 c = static_cast<u32>(cp);
  if (c <= 0x7F) return 1;
  if (c <= 0x7FF) return 2;
  if (c <= 0xFFFF) return 3;
  if (c <= kMaxCodePoint) return 4;
  invalid_char(cp);
}

i32 utf8_size(const u8* start, const u8* end, u32 unit) {
  i32 n = 0;
  for (const u8* p = start; p < end; p += unit)
    n += cp_to_utf8_size(static_cast<i32>(read_unit(p, unit)));
  return n;
}

i32 cp_to_utf8(i32 cp, u8* dst) {
  const u32 c = static_cast<u32>(cp);
  const i32 n = cp_to_utf8_size(cp);
  if (n == 1) {
    dst[0] = static_cast<u8>(c);
    return 1;
  }
  static constexpr u8 kLead[5] = {0, 0, 0xC0, 0xE0, 0xF0};
  // Example: E9h gives n = 2, lead C0h | (E9h >> 6) = C3h, then the loop writes 80h | (E9h & 3Fh)
  // = A9h.
  dst[0] = static_cast<u8>(kLead[n] | (c >> (6 * (n - 1))));
  for (i32 i = 1; i < n; ++i) dst[i] = static_cast<u8>(0x80 | ((c >> (6 * (n - 1 - i))) & 0x3F));
  return n;
}

i32 cp_to_utf8_part(i32 cp, u8* dst, i32 room) {
  u8 seq[4];
  // The whole sequence is built in seq first, so an out-of-range cp raises before dst is touched;
  // clamping room to 0 keeps the copy count non-negative.
  const i32 n = std::min(cp_to_utf8(cp, seq), std::max(room, 0));
  std::copy_n(seq, n, dst);
  return n;
}

}  // namespace zel::unicode
