// typeset!: a set of datatypes held in the cell itself. Payloads 1-3 form a 96-bit array seen as
// 12 bytes in memory order; type id n is bit 80h >> (n & 7) of byte n >> 3.
#pragma once
#include "runtime/cell.h"

namespace zel::typeset {

inline u8* bytes(Cell* c) { return reinterpret_cast<u8*>(&c->data1); }
inline const u8* bytes(const Cell* c) { return reinterpret_cast<const u8*>(&c->data1); }
inline bool has_q(const Cell* c, u32 type) {
  return type < 96 && (bytes(c)[type >> 3] & (0x80u >> (type & 7))) != 0;
}
inline void set(Cell* c, u32 type) { bytes(c)[type >> 3] |= static_cast<u8>(0x80u >> (type & 7)); }

Cell* clear(Cell* c);
i32 count(const Cell* c);
Cell* make_in(Cell* block, u32 w1, u32 w2, u32 w3);
Cell* make_default(Cell* block);
// Appends the typeset of a function spec's type block: datatypes set their bit, typesets are
// or-ed in, blocks are skipped, anything else raises `invalid-type-spec`. A word! stands for
// its value (a datatype! or a typeset!; unset raises `no-value`).
Cell* make_from_block(Cell* block, Cell* spec);
// Adds a datatype! (its bit) or a typeset! (or-ed in); anything else raises `invalid-arg`.
// A word! adds the types of its value.
void add(Cell* typeset, const Cell* value);
Cell* push(const Cell* c);
Cell* do_bitwise(int op);
void init();

}  // namespace zel::typeset
