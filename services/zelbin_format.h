// The Zelbin container and record constants shared by the writers and the readers.
//
// Container: 6 bytes "ZELBIN", a version byte (writers put 2, readers ignore it), a flags byte,
// then the root count and the records size (u32 words in the fixed encoding, varints in the
// compact one), the symbol table when flag bit 2 is set, and the records.
// Symbol table: count n, names size s, n u32 name offsets, s bytes of NUL-ended UTF-8 names
// (the fixed writer pads each to a multiple of 8 bytes).
#pragma once
#include <cstring>

#include "runtime/cell.h"

namespace zel::zelbin {

inline constexpr u8 kMagic[6] = {'Z', 'E', 'L', 'B', 'I', 'N'};
inline constexpr u8 kVersion = 2;

namespace flag {
inline constexpr u8 compact = 0x01;
inline constexpr u8 crushed = 0x02;
inline constexpr u8 symbols = 0x04;
}  // namespace flag

// Nesting deeper than this is refused by the writers (internal `too-deep`) and the readers
// (malformed): it bounds the native stack either one uses.
inline constexpr int kMaxDepth = 1024;
// A reference path has 1 to this many entries.
inline constexpr u32 kMaxPathEntries = 65536;
// Cells reserved up front for a block from its written count; more grow as values arrive, so a
// forged count cannot make the reader reserve more than the data holds.
inline constexpr i32 kReserveCells = 256;

// Compact records.
namespace cp {
inline constexpr u8 new_line = 0xC0;
inline constexpr u8 by_reference = 0xC1;
inline constexpr u8 logic_true = 0xC2;
inline constexpr u8 logic_false = 0xC3;
inline constexpr u8 word_and_value = 0xC4;
inline constexpr u8 reference = 0xFF;
inline constexpr u8 small_integer = 0x80;  // 80h + n for the integers 0 to 63
inline constexpr u8 s_bit = 0x40;
inline constexpr u8 type_mask = 0x3F;
inline constexpr u8 type_follows = 0x3F;
// Context record flags byte.
inline constexpr u8 ctx_kind = 0x03;
inline constexpr u8 ctx_on_stack = 0x04;
inline constexpr u8 ctx_self = 0x08;
inline constexpr u8 ctx_values = 0x10;
}  // namespace cp

// Fixed records: the header word H.
namespace fx {
inline constexpr u32 type_mask = 0xFF;
inline constexpr u32 padding = 0;
inline constexpr u32 reference = 255;
inline constexpr u32 new_line = 1u << 31;
inline constexpr u32 by_reference = 1u << 19;
inline constexpr u32 unit_shift = 8;  // unit size, tuple length
inline constexpr u32 op_shift = 16;   // wrapped type of an op!
inline constexpr u32 money_negative = 1u << 22;
inline constexpr u32 complemented = 1u << 23;
inline constexpr u32 handlers = 1u << 24;
inline constexpr u32 global_or_set = 1u << 25;  // user: global word; boot: word and value
inline constexpr u32 ctx_kind_shift = 26;
inline constexpr u32 ctx_self = 1u << 28;
inline constexpr u32 ctx_on_stack = 1u << 29;
inline constexpr u32 ctx_values = 1u << 30;
}  // namespace fx

inline u32 load_u32(const u8* p) {
  u32 v;
  std::memcpy(&v, p, 4);
  return v;  // the arena and the hosts we build for are little-endian
}

inline u32 zigzag(i32 v) {
  return (static_cast<u32>(v) << 1) ^ static_cast<u32>(v >> 31);
}
inline i32 unzigzag(u32 z) { return static_cast<i32>((z >> 1) ^ (0u - (z & 1))); }

// Types that have no serial form.
inline bool refused_q(u32 type) {
  return type == TYPE_ROUTINE || type == TYPE_TRIPLE || type == TYPE_HANDLE ||
         type == TYPE_PORT || type == TYPE_EVENT;
}

}  // namespace zel::zelbin
