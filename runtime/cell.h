// The value cell: every value of the language lives in one 16-byte cell, in blocks, contexts,
// on the evaluation stack and in the boot data.
//
// Word 0 is the header: bits 0-7 the type id, bit 30 the new-line marker, other bits belong to
// the type. Words 1-3 are the payload, whose meaning each datatype fixes. Cells never hold C++
// pointers: series are reached through node addresses, code through 1-based table indexes.
#pragma once
#include "runtime/arena.h"
#include "runtime/type_ids.h"

namespace zel {

struct alignas(16) Cell {
  u32 header;
  u32 data1;
  u32 data2;
  u32 data3;
};
static_assert(sizeof(Cell) == 16);

inline constexpr u32 kTypeMask = 0xFF;
inline constexpr u32 kNewLineFlag = 0x40000000;

inline u32 type_of(const Cell* c) { return c->header & kTypeMask; }

}  // namespace zel
