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
#include <string_view>

#include "runtime/cell.h"
#include "runtime/code_units.h"
#include "runtime/memory.h"

namespace zel::string {

inline u32 unit_shift(u32 unit) { return unit >> 1; }  // 1 -> 0, 2 -> 1, 4 -> 2

// Reading.
addr_t head_address(Cell* value);
addr_t tail_address(const Cell* value);
bool at_tail_q(Cell* value);
i32 length_from_head(Cell* value);
i32 abs_length_q(const Cell* value);
u32 get_char(addr_t address, u32 unit);
u32 char_at(const Cell* value, i32 index);
i32 find_char(Cell* value, u32 cp);
// Whether the codepoint is at the head or at every step-th codepoint after it; without case
// both sides are compared upper-cased.
bool find_char_skip(Cell* value, u32 cp, i32 step, bool case_);
bool match_literal_q(Cell* value, const char* text);

// Making.
Cell* make_at(Cell* cell, i32 size);
Cell* make_at_unit(Cell* cell, i32 count, u32 unit);
// A new string in `cell` holding the code points, in the narrowest unit that holds them all.
Cell* make_from_codepoints(Cell* cell, std::u32string_view text);
// The unit a string needs once it holds `cp` beside code points that needed `unit`.
inline u32 unit_with(u32 unit, u32 cp) {
  if (cp > 0xFFFF) return 4;
  return cp > 0xFF && unit < 2 ? 2 : unit;
}
// A new string in `cell` of `count` code points in units of `unit`, taken in order from
// next_cp(), which must not allocate.
template <class NextCodePoint>
Cell* make_filled(Cell* cell, i32 count, u32 unit, NextCodePoint&& next_cp) {
  make_at_unit(cell, count < 1 ? 1 : count, unit);
  SeriesBuffer* b = memory::series_of(cell->data2);
  u8* out = arena::at(b->offset);
  for (i32 i = 0; i < count; ++i)
    unicode::write_unit(out + static_cast<u32>(i) * unit, unit, next_cp());
  b->tail = b->offset + static_cast<u32>(count) * unit;
  return cell;
}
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
// Moves the codepoints from the source's head, up to `bytes` bytes of it, into the target at
// the target's head (one insert each), then removes them from the source. The two values hold
// different buffers.
void move_chars(Cell* source, Cell* target, i32 bytes);
// Copies the source units with index from `source_from` to `source_end` (0: the tail) into the
// target at unit index `target_at`, widened to `target_unit` (1 to 2, 1 to 4, 2 to 4; any other
// pair is runtime error 100). Without a target (0), a new buffer of `new_size` bytes takes the
// source's node and is the target. Unless keep_tail, the target's tail is set after the last
// unit written and its unit bits to `target_unit`. Returns the target buffer.
addr_t copy_widened(addr_t source, addr_t target, i32 new_size, u32 target_unit, i32 source_from,
                    i32 target_at, i32 source_end, bool keep_tail);
// Reorders two adjacent byte blocks: the second block (at start + first_length) moves to start
// and the first one follows it `gap` bytes after its end; the gap bytes are left to the caller.
// The caller makes sure the whole extent lies inside the buffer.
void exchange_blocks(addr_t start, i32 first_length, addr_t second, i32 second_length, i32 gap);

// Concatenation; mode 0 appends, 1 inserts at the target's head, 2 overwrites from it.
addr_t concatenate(Cell* target, Cell* source, i32 part, i32 offset, bool keep, int mode);
void concatenate_literal(Cell* value, const char* text);
void concatenate_literal_part(Cell* value, const char* text, i32 count);
// Appends the codepoints of the source's buffer from unit index `from` on, `count` of them, at
// the target's tail, widening the target as appending them one at a time would. Both values
// must be reachable; they hold different buffers.
void append_part(Cell* target, const Cell* source, i32 from, i32 count);
// Appends `count` ASCII bytes (below 80h, so they never widen the buffer) at the tail.
void append_ascii(Cell* value, const char* text, i32 count);
// Appends one codepoint at the tail of a string value: an ASCII one into a one-byte buffer
// with room is stored in place, any other goes through append_char.
inline void append_char_to(Cell* value, u32 cp) {
  const addr_t b = memory::buffer_of(value->data2);
  SeriesBuffer* s = memory::buffer(b);
  if (cp < 0x80 && memory::unit_of(s) == 1 && s->tail < memory::data_end(b)) {
    *arena::at(s->tail) = static_cast<u8>(cp);
    ++s->tail;
    return;
  }
  append_char(b, cp);
}

// Formatting: results stay valid until the next call.
const char* byte_to_hex(u8 byte);
const char* int_to_hex(i32 value, bool trim);
double to_float(addr_t address, i32 count, i32& unparsed);

}  // namespace zel::string
