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
// Payload 3 of a word cell (word types and issue!) that has no index in its context: unbound,
// or bound but not yet looked up.
inline constexpr u32 kNoWordIndex = 0xFFFFFFFF;

inline u32 type_of(const Cell* c) { return c->header & kTypeMask; }

// Copies the four words of `source` into `target`; a cell copied onto itself is untouched.
inline Cell* copy_cell(const Cell* source, Cell* target) {
  if (source != target) *target = *source;
  return target;
}

namespace cell {
// Changes the type id; flag bits (the new-line marker among them) stay.
inline Cell* set_type(Cell* c, u32 type) {
  c->header = (c->header & ~kTypeMask) | type;
  return c;
}
inline Cell* clear_new_line(Cell* c) {
  c->header &= ~kNewLineFlag;
  return c;
}
}  // namespace cell

}  // namespace zel
