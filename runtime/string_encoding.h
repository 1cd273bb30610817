// UTF-8 and UTF-16 copies of strings, written into the work buffer that each string value keeps
// (the byte series named by payload word 3 of the string cell, 0 until first needed), and UTF-8
// written straight to a caller's memory.
//
// A string value here is any cell of the string layout (string!, file!, url!, tag!, email!,
// ref!): payload 1 the head index in code points, 2 the buffer node, 3 the work-buffer node. A
// head index beyond the tail is first set to the tail (written back into the cell). The cell
// must stay where it is and be reachable by the collector during the call (a stack slot, a block
// slot that nothing else changes meanwhile, or a rooted local): the copies allocate.
//
// The pointers returned point into the work buffer: they stay valid until the next conversion
// of the same value or the next allocation, whichever comes first. A length in of -1 (any
// negative) means every code point from the head.
#pragma once
#include "runtime/cell.h"

namespace zel::unicode {

// Start of the value's work buffer, made (or grown, contents kept) to hold `size` bytes.
u8* get_work_buffer(Cell* value, i32 size);

// NUL-terminated UTF-8 of `length` code points from the head (each line feed preceded by a CR
// when crlf is set); length out is the byte count without the NUL. Raises `invalid-char` for a
// code point above 10FFFFh.
u8* to_utf8_buffer(Cell* value, i32& length, bool crlf);
u8* to_utf8_part(Cell* value, i32& length, bool crlf);
u8* to_utf8(Cell* value, i32& length);

// Writes the UTF-8 of the first n code points from the head (all when n is negative or more
// than there are) at dst, then a NUL when asked, and returns the byte count without the NUL.
// dst must hold them (4 bytes per code point plus the NUL always suffices).
i32 write_utf8(Cell* value, u8* dst, i32 n, bool nul);

// As write_utf8, with n of 0 or less meaning all, but never more than `room` bytes in all, the
// NUL included: a code point that does not fit is cut after the bytes that fit, and then the
// copy ends. Returns the byte count without the NUL.
i32 write_utf8_bounded(Cell* value, u8* dst, i32 room, i32 n, bool nul);

// NUL-terminated UTF-16LE of `length` code points from the head, code points above FFFFh as
// surrogate pairs, each line feed preceded by a CR when crlf is set; length out is the count of
// 16-bit units without the NUL. Null (length unchanged) when a code point above 10FFFFh is met.
u16* to_utf16_part(Cell* value, i32& length, bool crlf);

// to_utf16_part of the whole value with crlf set.
u16* to_utf16(Cell* value);

}  // namespace zel::unicode
