// UTF-8 encoding of code points and sizing of string units as UTF-8. Every function here raises
// `invalid-char` for a code point above 10FFFFh (a negative int32 counts as such); code points
// D800h-DFFFh are encoded like any other.
#pragma once
#include "runtime/arena.h"

namespace zel::unicode {

inline constexpr i32 kMaxCodePoint = 0x10FFFF;

// Bytes of the UTF-8 sequence of cp: 1 to 4.
i32 cp_to_utf8_size(i32 cp);

// UTF-8 bytes of the code points stored at `unit` bytes each in [start, end).
i32 utf8_size(const u8* start, const u8* end, u32 unit);

// Writes the sequence of cp at dst and returns its length.
i32 cp_to_utf8(i32 cp, u8* dst);

// Writes the leading bytes of the sequence of cp that fit in room and returns how many it
// wrote: 0 when room is 0 or less.
i32 cp_to_utf8_part(i32 cp, u8* dst, i32 room);

}  // namespace zel::unicode
