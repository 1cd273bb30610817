// String storage: how a string cell (string!, file!, url!, tag!, email!, ref!) addresses its
// buffer, and the routines that read, write, append, insert and remove codepoints, concatenate
// strings, load encoded text and format small hexadecimal numbers.
//
// String cell: payload 1 the head index in codepoints, 2 the buffer node, 3 the work-buffer
// node (0 until an encoding copy is needed). A buffer holds codepoints in units of 1 (Latin-1),
// 2 (UCS-2) or 4 bytes and never narrows. Appending one codepoint widens a unit-1 buffer from
// 80h on; writing or inserting at a position widens it only from 100h on.
//
// Buffer-level routines take and return a buffer header address: widening or growth may replace
// the buffer, callers go on with the one returned. Anything that allocates may run the
// collector: the cells passed must be reachable (stack slots or rooted locals).
#pragma once
#include "runtime/cell.h"

namespace zel::string {

inline u32 unit_shift(u32 unit) { return unit >> 1; }  // 1 -> 0, 2 -> 1, 4 -> 2

// Reading.
addr_t zs_head(Cell* value);
addr_t zs_tail(const Cell* value);
bool zs_tail_q(Cell* value);
i32 zs_length_q(Cell* value);
i32 abs_length_q(const Cell* value);
u32 get_char(addr_t address, u32 unit);
u32 char_at(const Cell* value, i32 index);
i32 find_char(Cell* value, u32 cp);
// Whether the codepoint is at the head or at every step-th codepoint after it; without case
// both sides are compared upper-cased.
bool find_char_skip(Cell* value, u32 cp, i32 step, bool case_);
bool match_literal_q(Cell* value, const char* text);

// Making.
Cell* zs_make_at(Cell* cell, i32 size);
Cell* make_at_unit(Cell* cell, i32 count, u32 unit);
Cell* push(const Cell* value);
// encoding 0: UTF-8, -1: UTF-16LE; any other prints "*** Loading Error: input encoding
// unsupported" and ends the process with status 1.
Cell* load(const u8* bytes, i32 count, Cell* cell, i32 encoding);
Cell* load_in(const u8* bytes, i32 count, Cell* block, i32 encoding);
Cell* load_utf8(const u8* bytes, i32 count);

// Writing.
addr_t append_char(addr_t buffer, u32 cp);
addr_t overwrite_char(addr_t buffer, i32 index, u32 cp);
addr_t insert_char(addr_t buffer, i32 index, u32 cp);
addr_t poke_char(addr_t buffer, addr_t address, u32 cp);
void remove_char_at(Cell* value, i32 index);
void remove_part_at(Cell* value, i32 index, i32 count);
void truncate_at(addr_t buffer, i32 count);
void reset(Cell* value);
addr_t widen_to(addr_t buffer, u32 to);

// Concatenation; mode 0 appends, 1 inserts at the target's head, 2 overwrites from it.
addr_t concatenate(Cell* target, Cell* source, i32 part, i32 offset, bool keep, int mode);
void concatenate_literal(Cell* value, const char* text);
void concatenate_literal_part(Cell* value, const char* text, i32 count);
// Appends one codepoint at the tail of a string value.
void append_char_to(Cell* value, u32 cp);

// Formatting: results stay valid until the next call.
const char* byte_to_hex(u8 byte);
const char* int_to_hex(i32 value, bool trim);
double to_float(addr_t address, i32 count, i32& unparsed);

}  // namespace zel::string
