// Codes are assigned canonically (by length, then by symbol) and stored bit-reversed, since the
// stream sends a code's first bit in the lowest position. A subtable serves every code that
// shares a root-bit prefix and is sized by the longest of them.
#include "services/huffman_table.h"

#include <array>

namespace zel {
namespace {

constexpr int kMaxBits = 15;

std::uint32_t reversed(std::uint32_t code, int length) {
  std::uint32_t r = 0;
  for (int i = 0; i < length; ++i) r |= ((code >> i) & 1u) << (length - 1 - i);
  return r;
}

// Writes the entry into every slot of a table of 2^table_bits slots at `base` whose low
// `code_bits` bits equal `code`.
void fill(std::vector<HuffmanTable::Entry>& slots, std::size_t base, std::uint32_t code,
          int code_bits, int table_bits, HuffmanTable::Entry e) {
  for (std::uint32_t k = code; k < (1u << table_bits); k += 1u << code_bits) slots[base + k] = e;
}

}  // namespace

bool HuffmanTable::build(std::span<const std::uint8_t> lengths) {
  std::array<int, kMaxBits + 1> count{};
  for (std::uint8_t len : lengths) ++count[len];
  count[0] = 0;
  int left = 1;
  std::array<std::uint32_t, kMaxBits + 1> next{};
  std::uint32_t code = 0;
  for (int len = 1; len <= kMaxBits; ++len) {
    left = left * 2 - count[static_cast<std::size_t>(len)];
    if (left < 0) return false;
    code = (code + static_cast<std::uint32_t>(count[static_cast<std::size_t>(len - 1)])) << 1;
    next[static_cast<std::size_t>(len)] = code;
  }
  // Each symbol's reversed code, and for every root prefix the longest code below it.
  const std::size_t root_size = std::size_t{1} << root_bits_;
  std::vector<std::uint32_t> codes(lengths.size());
  std::vector<std::uint8_t> longest(root_size, 0);
  for (std::size_t s = 0; s < lengths.size(); ++s) {
    const int len = lengths[s];
    if (len == 0) continue;
    codes[s] = reversed(next[static_cast<std::size_t>(len)]++, len);
    if (len > root_bits_) {
      std::uint8_t& l = longest[codes[s] & (root_size - 1)];
      if (len > l) l = static_cast<std::uint8_t>(len);
    }
  }
  slots_.assign(root_size, Entry{0, 0, kInvalid});
  for (std::size_t prefix = 0; prefix < root_size; ++prefix) {
    if (longest[prefix] == 0) continue;
    const int sub_bits = longest[prefix] - root_bits_;
    slots_[prefix] = {static_cast<std::uint16_t>(slots_.size()), static_cast<std::uint8_t>(sub_bits),
                      kLink};
    slots_.resize(slots_.size() + (std::size_t{1} << sub_bits), Entry{0, 0, kInvalid});
  }
  for (std::size_t s = 0; s < lengths.size(); ++s) {
    const int len = lengths[s];
    if (len == 0) continue;
    const Entry e{static_cast<std::uint16_t>(s), static_cast<std::uint8_t>(len), kSymbol};
    if (len <= root_bits_) {
      fill(slots_, 0, codes[s], len, root_bits_, e);
    } else {
      const Entry link = slots_[codes[s] & (root_size - 1)];
      fill(slots_, link.value, codes[s] >> root_bits_, len - root_bits_, link.length, e);
    }
  }
  return true;
}

}  // namespace zel
