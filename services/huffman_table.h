// A canonical Huffman code (RFC 1951, 3.2.2) as a decoding table indexed by the next input bits,
// first bit in bit 0. The primary table has 2^root entries; a code longer than root bits sends
// its root-bit prefix to a subtable indexed by the bits that follow. Every slot of a code's
// range holds its symbol and full length, so one or two loads decode a symbol. Slots that no
// code reaches (an incomplete code) are marked invalid.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace zel {

class HuffmanTable {
 public:
  struct Entry {
    std::uint16_t value;  // the symbol, or for a link the subtable's first slot
    std::uint8_t length;  // the code's length in bits, or for a link the subtable's index bits
    std::uint8_t kind;
  };
  static constexpr std::uint8_t kSymbol = 0;
  static constexpr std::uint8_t kLink = 1;
  static constexpr std::uint8_t kInvalid = 2;

  explicit HuffmanTable(int root_bits) : root_bits_(root_bits) {}

  // Builds the code from the code length of each symbol (0 = unused; at most 15). False when
  // the lengths over-subscribe the code space; an incomplete code is accepted.
  bool build(std::span<const std::uint8_t> lengths);

  // The entry for the code that prefixes the bits (first bit in bit 0, at least 15 bits given);
  // its kind is kInvalid when no code does.
  Entry lookup(std::uint64_t bits) const {
    Entry e = slots_[bits & root_mask()];
    if (e.kind == kLink) {
      e = slots_[e.value + ((bits >> root_bits_) & ((std::uint64_t{1} << e.length) - 1))];
    }
    return e;
  }

 private:
  std::uint64_t root_mask() const { return (std::uint64_t{1} << root_bits_) - 1; }

  int root_bits_;
  std::vector<Entry> slots_;
};

}  // namespace zel
