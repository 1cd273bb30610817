// Loading UTF-8 and UTF-16LE text into string buffers.
//
// A load replaces the buffer's content: it writes from the buffer's start and sets the tail after
// the last unit stored. UTF-8 loads start at the target's unit (1 for a new buffer) and widen as
// code points need (above FFh to 2, above FFFFh to 4), so a new buffer gets the smallest unit
// that holds the text. UTF-16 loads pick the unit from the whole text first (see
// `utf16_unit_size`) and the target takes it.
//
// Source bytes that lie in the arena (a series buffer) are copied out first (an in-place load
// copies out only what follows the first code point above FFh): loading allocates,
// and the collector may move that buffer meanwhile. Targets must be reachable by the collector.
#pragma once
#include "runtime/cell.h"

namespace zel::unicode {

// Set on a buffer loaded from UTF-16 text; no other code gives it a meaning.
inline constexpr u32 kLoadedFromUtf16Flag = 0x00040000;

// Loads `length` bytes of UTF-8 into the buffer at node `target` (0: a new unit-1 buffer) and
// returns the node. A leading byte-order mark EF BB BF is skipped. With crlf, CR LF becomes LF
// and a lone CR becomes LF. A sequence cut by the end of the source stops the load; `leftover`
// (when not null) then receives the number of bytes not consumed, and is left alone otherwise.
// Invalid UTF-8 raises `invalid-utf8` (see `decode_utf8_checked`).
addr_t load_utf8(const u8* src, i32 length, addr_t target, i32* leftover, bool crlf);

// Makes the `length` bytes of UTF-8 at the start of the unit-1 buffer at `node` (with room for
// at least `length` units) its text, as load_utf8 into a new buffer with crlf off and no
// leftover would, and returns the node. Text of code points up to FFh is decoded where it lies,
// so bytes read straight into a buffer are not copied again.
addr_t load_utf8_in_place(addr_t node, i32 length);

// load_utf8 into the buffer of a string value, crlf off.
addr_t load_utf8_into(const u8* src, i32 length, Cell* value, i32* leftover);

// load_utf8 into a new buffer, crlf off, no leftover.
addr_t load_utf8_new(const u8* src, i32 length);

// Loads `count` 16-bit units of UTF-16LE into the buffer of `value` (null: a new buffer; a new
// buffer for no text is one unit-2 unit) and returns the node. A null src reads the text from
// the value's work buffer. With crlf every CR unit is dropped. A high surrogate that is not
// followed by a low one prints "*** Input Error: invalid UTF-16LE codepoint" and ends the
// process with status 1.
addr_t load_utf16(const u8* src, i32 count, Cell* value, bool crlf);

}  // namespace zel::unicode
