// Canonical codes are assigned by length, then by symbol; in that order their left-aligned
// values increase, so the table comes out sorted without a sort.
#include "services/huffman_table.h"

#include <array>

namespace zel {
namespace {

constexpr int kMaxBits = 15;

constexpr std::array<std::uint8_t, 256> make_reverse() {
  std::array<std::uint8_t, 256> r{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned v = 0;
    for (int b = 0; b < 8; ++b) v |= ((i >> b) & 1u) << (7 - b);
    r[i] = static_cast<std::uint8_t>(v);
  }
  return r;
}

constexpr std::array<std::uint8_t, 256> kReverse = make_reverse();

}  // namespace

bool HuffmanTable::build(std::span<const std::uint8_t> lengths) {
  entries_.clear();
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
  for (int len = 1; len <= kMaxBits; ++len) {
    for (std::size_t s = 0; s < lengths.size(); ++s) {
      if (lengths[s] != len) continue;
      const std::uint32_t c = next[static_cast<std::size_t>(len)]++;
      entries_.push_back({c << (32 - len), static_cast<std::uint16_t>(s),
                          static_cast<std::uint8_t>(len)});
    }
  }
  return true;
}

const HuffmanTable::Entry* HuffmanTable::lookup(std::uint32_t next16) const {
  const std::uint32_t key = (std::uint32_t{kReverse[next16 & 0xFFu]} << 24) |
                            (std::uint32_t{kReverse[(next16 >> 8) & 0xFFu]} << 16) | 0xFFFFu;
  if (entries_.empty() || entries_[0].code > key) return nullptr;
  // Branch-free binary search for the last entry not above the key.
  const Entry* base = entries_.data();
  std::size_t n = entries_.size();
  while (n > 1) {
    const std::size_t half = n / 2;
    base = base[half].code <= key ? base + half : base;
    n -= half;
  }
  const Entry& e = *base;
  const std::uint32_t prefix_mask = ~0u << (32 - e.length);
  return ((key ^ e.code) & prefix_mask) == 0 ? &e : nullptr;
}

}  // namespace zel
