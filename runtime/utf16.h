// UTF-16 helpers: encoding one code point, the unit a UTF-16LE text needs when loaded into a
// string, and the extra bytes a UTF-16 copy of string units needs beyond two per code point.
#pragma once
#include "runtime/arena.h"

namespace zel::unicode {

// Writes cp at dst as one 16-bit unit below 10000h, as a surrogate pair up to 10FFFFh, as
// nothing above (a negative int32 counts as above). Returns 1, 2 or 0.
i32 cp_to_utf16(i32 cp, u16* dst);

// The string unit that holds a UTF-16LE text of `count` 16-bit units: 4 as soon as a unit's high
// byte is D8h-DFh, else 2 if any high byte is non-zero, else 1.
u32 utf16_unit_size(const u8* src, i32 count);

// Bytes to add to twice the code point count of [start, end) (stored at `unit` bytes each) for
// its UTF-16 copy: 2 for each line feed (room for a CR before it) and 2 for each code point of
// 10000h and above.
i32 utf16_extra_size(const u8* start, const u8* end, u32 unit);

}  // namespace zel::unicode
