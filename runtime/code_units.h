// Reading and writing one code point at a string unit of 1, 2 or 4 bytes (Latin-1, UCS-2,
// UCS-4, little-endian as the machine is). The unit must be one of those three; callers that
// take a unit from a buffer's flags check it first.
#pragma once
#include <cstring>

#include "runtime/arena.h"

namespace zel::unicode {

inline u32 read_unit(const u8* p, u32 unit) {
  if (unit == 1) return *p;
  if (unit == 2) {
    u16 v;
    std::memcpy(&v, p, 2);
    return v;
  }
  u32 v;
  std::memcpy(&v, p, 4);
  return v;
}

inline void write_unit(u8* p, u32 unit, u32 cp) {
  if (unit == 1) {
    *p = static_cast<u8>(cp);
  } else if (unit == 2) {
    const u16 v = static_cast<u16>(cp);
    std::memcpy(p, &v, 2);
  } else {
    std::memcpy(p, &cp, 4);
  }
}

}  // namespace zel::unicode
