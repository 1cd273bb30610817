// What the JSON routines share about JSON text: the one-letter escapes of string literals and
// the deepest nesting of arrays and objects read or written.
#pragma once
#include "runtime/cell.h"

namespace zel::json {

// Arrays and objects nest at most this deep, in text read and in values written: deeper input
// (or a cyclic value) ends in an error, not in a native stack overflow. The codec's functions
// ask for it through the `json-max-depth` routine, so the native roads and the functions keep
// one limit.
inline constexpr i32 kMaxDepth = 512;

inline constexpr u32 kNoEscape = 0xFFFFFFFF;

// The code point the letter after a backslash stands for ("u" excepted), or kNoEscape.
inline u32 simple_escape(u32 c) {
  switch (c) {
    case '"': return '"';
    case '\\': return '\\';
    case '/': return '/';
    case 'b': return 0x08;
    case 'f': return 0x0C;
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    default: return kNoEscape;
  }
}

}  // namespace zel::json
