// The failures of the text converters: invalid UTF-8 met by the validating decoder, a code point
// above 10FFFFh met by a UTF-8 encoder or sizer, and an invalid UTF-16LE surrogate in loaded text.
//
// Invalid UTF-8 and invalid code points are language errors (access error `invalid-utf8` with the
// offending bytes, script error `invalid-char` with the code point). Until the language's error
// raiser exists they leave the converters as an `EncodingError` exception carrying the same
// arguments; nothing returns normally from `invalid_utf8` or `invalid_char`.
#pragma once
#include "runtime/arena.h"

namespace zel::unicode {

struct EncodingError {
  enum Kind : u8 { kInvalidUtf8, kInvalidChar };
  Kind kind;
  u8 bytes[4];     // kInvalidUtf8: the bytes at the offending position ...
  i32 byte_count;  // ... at most four, and never more than the input still held
  i32 code_point;  // kInvalidChar: the code point that has no encoding
};

// Raises `invalid-utf8` with the first min(4, available) bytes at p.
[[noreturn]] void invalid_utf8(const u8* p, i32 available);

// Raises `invalid-char` with the code point.
[[noreturn]] void invalid_char(i32 cp);

// Prints "*** Input Error: invalid UTF-16LE codepoint" and ends the process with status 1.
[[noreturn]] void invalid_utf16();

// A string unit size other than 1, 2 or 4: corrupted data, the process cannot go on.
[[noreturn]] void bad_unit(u32 unit);

}  // namespace zel::unicode
