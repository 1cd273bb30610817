// The one-letter escapes of JSON string literals, shared by the reader's routines.
#pragma once
#include "runtime/cell.h"

namespace zel::json {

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
