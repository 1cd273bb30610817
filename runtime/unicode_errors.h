// The failures of the text converters: invalid UTF-8 met by the validating decoder, a code point
// above 10FFFFh met by a UTF-8 encoder or sizer, an invalid UTF-16LE surrogate in loaded text,
// and a string unit size other than 1, 2 or 4.
#pragma once
#include "runtime/arena.h"

namespace zel::unicode {

// Raises the access error `invalid-utf8` with a `binary!` of the first min(4, available) bytes
// at p. The bytes are copied before anything is allocated, so p may lie in a series buffer.
[[noreturn]] void invalid_utf8(const u8* p, i32 available);

// Raises the script error `invalid-char` with the code point as an `integer!`.
[[noreturn]] void invalid_char(i32 cp);

// Prints "*** Input Error: invalid UTF-16LE codepoint" and ends the process with status 1.
[[noreturn]] void invalid_utf16();

// A string unit size other than 1, 2 or 4: the data is corrupted; runtime error 101 ends the
// process.
[[noreturn]] void bad_unit(u32 unit);

}  // namespace zel::unicode
