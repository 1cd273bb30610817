// Low-level arrays: growable arrays of bytes, 32-bit integers and 32-bit arena pointers kept in
// series buffers, so the collector manages them like any other storage. An array is a node
// whose buffer has its unit bits set to the element width; elements run from `offset` to `tail`.
//
// "index" arguments are 1-based element positions, "offset" arguments byte offsets from the
// first element. No accessor checks bounds: positions past the tail are the caller's concern.
// Everything that appends may grow the buffer (and so run the collector): pointers into the
// array are refetched through `data` afterwards.
#pragma once
#include "runtime/arena.h"

namespace zel::array {

addr_t make(i32 count, i32 unit);  // room for count x unit bytes (16 when 0), length 0
i32 length_q(addr_t node);
void clear(addr_t node);
void clear_at(addr_t node, i32 index);  // keeps the first index - 1 elements
addr_t copy(addr_t node);
addr_t data(addr_t node);

void append_byte(addr_t node, u8 byte);
u8 pick_byte(addr_t node, i32 index);
// Appends n bytes read from `source` (which may lie in a series buffer); returns the copy.
addr_t append_bytes(addr_t node, const u8* source, i32 n);

void append_int(addr_t node, i32 value);
i32 find_int(addr_t node, i32 value);  // byte offset, or -1
i32 pick_int(addr_t node, i32 index);
void insert_int(addr_t node, i32 value, i32 position);  // 0-based position

addr_t append_ptr(addr_t node, u32 pointer);  // returns the slot's address
i32 find_ptr(addr_t node, u32 pointer);       // byte offset, or -1
u32 pick_ptr(addr_t node, i32 index);
void poke_ptr(addr_t node, i32 index, u32 pointer);
void remove_ptr(addr_t node, u32 pointer);
void remove_at(addr_t node, i32 offset, i32 n);  // n bytes at the offset

}  // namespace zel::array
