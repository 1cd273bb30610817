// A canonical Huffman code (RFC 1951, 3.2.2) kept as a table sorted by code, each code
// left-aligned in 32 bits. Decoding bit-reverses the next 16 input bits into a left-aligned key
// and binary-searches for the last code not above it: small tables, no large lookup arrays.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace zel {

class HuffmanTable {
 public:
  struct Entry {
    std::uint32_t code;  // left-aligned
    std::uint16_t symbol;
    std::uint8_t length;
  };

  // Builds the code from the code length of each symbol (0 = unused). False when the lengths
  // over-subscribe the code space; an incomplete code is accepted.
  bool build(std::span<const std::uint8_t> lengths);

  // The entry whose code prefixes the 16 bits (first bit in bit 0), or null when none does.
  const Entry* lookup(std::uint32_t next16) const;

 private:
  std::vector<Entry> entries_;
};

}  // namespace zel
