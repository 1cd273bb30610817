// The 128-entry character tables of the base-58 and base-64 decoders: each entry is a digit
// value, kSkipped for a character the text may hold anywhere (backspace, tab, line feed, form
// feed, carriage return, space, apostrophe) or kInvalid. Codes of 80h and above have no entry:
// they are invalid.
#pragma once
#include <array>
#include <string_view>

#include "runtime/arena.h"

namespace zel::binary {

inline constexpr u8 kSkipped = 0x40;
inline constexpr u8 kInvalid = 0x80;

using DigitTable = std::array<u8, 128>;

consteval DigitTable make_digit_table(std::string_view alphabet) {
  DigitTable table{};
  table.fill(kInvalid);
  for (const char c : {'\b', '\t', '\n', '\f', '\r', ' ', '\''}) {
    table[static_cast<u8>(c)] = kSkipped;
  }
  for (std::size_t i = 0; i < alphabet.size(); ++i) {
    table[static_cast<u8>(alphabet[i])] = static_cast<u8>(i);
  }
  return table;
}

// The entry for a character of any code.
inline u8 digit_entry(const DigitTable& table, u32 c) { return c < 128 ? table[c] : kInvalid; }

}  // namespace zel::binary
