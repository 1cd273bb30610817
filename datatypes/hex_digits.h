// Hexadecimal digits as the text codecs read and write them: "0"-"9" and both letter cases
// are read; upper case is written. A code of 80h or above is never a digit.
#pragma once
#include "runtime/arena.h"

namespace zel {

// The value 0-15 of a hexadecimal digit, or -1 for any other code.
inline int hex_digit_value(u32 c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  return -1;
}

inline constexpr char kUpperHexDigits[] = "0123456789ABCDEF";

}  // namespace zel
