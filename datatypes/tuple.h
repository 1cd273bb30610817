// tuple!: 3 to 12 unsigned bytes inside the cell (colours r.g.b.a, versions, addresses). Header
// bits 19-22 hold the length; byte 1 is the lowest byte of payload word 1, byte 12 the highest
// of word 3. Bytes past the length take no part in any action but /seed. Arithmetic clamps every
// byte to 0..255.
#pragma once
#include "runtime/cell.h"

namespace zel::tuple {

inline constexpr int kMinLength = 3;
inline constexpr int kMaxLength = 12;
inline constexpr u32 kLengthShift = 19;
inline constexpr u32 kLengthMask = 0xFu << kLengthShift;

inline int length_of(const Cell* c) {
  return static_cast<int>((c->header & kLengthMask) >> kLengthShift);
}
inline u8 byte_at(const Cell* c, int i) {
  return static_cast<u8>((&c->data1)[i / 4] >> (8 * (i % 4)));
}
inline void set_byte(Cell* c, int i, u8 b) {
  u32& w = (&c->data1)[i / 4];
  const u32 shift = 8 * static_cast<u32>(i % 4);
  w = (w & ~(0xFFu << shift)) | (static_cast<u32>(b) << shift);
}
// Changes the length of an existing tuple (the top header flags, new-line marker among them,
// are cleared).
void set_length(Cell* c, int length);

Cell* push(int length, u32 word1, u32 word2, u32 word3);
// A tuple of the low bytes of the values; fewer than 3 are padded with zero bytes.
Cell* push_bytes(const i32* values, int count);
// r.g.b when a is -1, else r.g.b.a; all other payload bytes 0.
Cell* make_rgba(Cell* c, i32 r, i32 g, i32 b, i32 a);
// The first bytes of the binary from its position (at most 12, padded to 3).
Cell* from_binary(const Cell* binary, Cell* c);
// The issue's text as 3, 6 or 8 hexadecimal digits; anything else raises `invalid-data`.
Cell* from_hex(const Cell* issue);
bool all_zero_q(const Cell* c);
// The math actions (op codes 0-7) on the tuple at the arguments base and the operand after it;
// also entered from integer! arithmetic after it swapped the operands, and from float!
// arithmetic with the float still at the base.
Cell* do_math(int op);
i32 compare(Cell* value1, Cell* value2, i32 op);
// The integer n at arguments[1] divided by each byte of the tuple at arguments[0], the clamped
// remainders replacing the bytes: an integer! left operand's remainder by a tuple.
Cell* remainder_of_integer();
void init();

}  // namespace zel::tuple
