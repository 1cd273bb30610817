// UTF-8 decoding: a fast table-driven decoder that answers -1 for anything it rejects (the
// lexer's hot path, strict: no overlong forms, no surrogates, nothing above 10FFFFh) and a
// validating decoder for loading text into strings, which is lenient on overlong forms and
// raises `invalid-utf8` on what it refuses.
//
// Every decoder takes the end of its input and never reads at or past it.
#pragma once
#include "runtime/arena.h"

namespace zel::unicode {

// Decodes the sequence at p (p < end) and returns the position after it. cp receives the code
// point, or -1 when the automaton rejects: then the returned position is the one after the byte
// that was refused, or end when the sequence is cut by it. At least one byte is always consumed.
const u8* fast_decode_utf8_char(const u8* p, const u8* end, i32& cp);

// Number of sequences (rejected ones included) decoded from start while the position is below
// end.
i32 count_utf8_chars(const u8* start, const u8* end);

// Position after at most n sequences from start, stopping at end.
const u8* skip_utf8_chars(const u8* start, const u8* end, i32 n);

// Length a lead byte announces: 4 for F0h and above, 3 for E0h-EFh, 2 for C0h-DFh, else 0
// (ASCII and continuation bytes).
i32 utf8_char_size(u8 lead);

// Decodes the sequence at p, of which `length` bytes exist. Returns the code point and sets
// length to the bytes used; returns -1 and leaves length unchanged when fewer bytes exist than
// the lead byte announces (or none at all). Accepts overlong forms and D800h-DBFFh; refuses a
// stray continuation byte, F8h and above, a bad trailing byte, DC00h-DCFFh and values above
// 10FFFFh by raising `invalid-utf8` with the bytes at p (at most four, at most those that exist).
i32 decode_utf8_checked(const u8* p, i32& length);

}  // namespace zel::unicode
