// Builds decoder input as a string buffer stores it: code points at 1, 2 or 4 bytes each,
// little-endian.
#pragma once
#include <string_view>

#include "runtime/arena.h"
#include "runtime/code_units.h"
#include "services/bytes.h"

namespace zel::test {

inline Bytes text_units(std::u32string_view text, u32 unit) {
  Bytes out(text.size() * unit);
  for (std::size_t i = 0; i < text.size(); ++i) {
    unicode::write_unit(out.data() + i * unit, unit, text[i]);
  }
  return out;
}

inline Bytes text_units(std::string_view ascii) {
  return Bytes(ascii.begin(), ascii.end());
}

inline Bytes bytes_of(std::string_view s) { return Bytes(s.begin(), s.end()); }

}  // namespace zel::test
