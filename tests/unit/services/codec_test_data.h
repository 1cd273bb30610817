// Test data for the codec tests: deterministic random bytes, word-like text with repeats near
// and far, and hex literals.
#pragma once
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "services/bytes.h"

namespace zel::test_data {

inline Bytes random_bytes(std::size_t n, std::uint32_t seed) {
  std::mt19937 gen(seed);
  Bytes out(n);
  for (auto& b : out) b = static_cast<std::uint8_t>(gen());
  return out;
}

// Text made of words from a small vocabulary, skewed towards the first words, with numbers and
// punctuation: compressible like prose or logs, with matches at every distance.
inline Bytes structured_bytes(std::size_t n, std::uint32_t seed) {
  static constexpr std::string_view kWords[] = {
      "the", "series", "of", "block", "value", "and", "word", "context", "to", "a",
      "function", "binary", "string", "integer", "error", "native", "path", "object",
      "compress", "stream", "header", "symbol", "table", "length", "distance"};
  std::mt19937 gen(seed);
  Bytes out;
  out.reserve(n + 32);
  while (out.size() < n) {
    const std::uint32_t r = gen();
    const std::size_t w = (r % 25) * ((r >> 8) % 25) / 25;  // skewed towards low indexes
    out.insert(out.end(), kWords[w].begin(), kWords[w].end());
    if ((r >> 16) % 7 == 0) {
      const std::string num = std::to_string((r >> 3) % 100000);
      out.insert(out.end(), num.begin(), num.end());
    }
    out.push_back((r >> 20) % 11 == 0 ? '\n' : (r >> 24) % 9 == 0 ? ',' : ' ');
  }
  out.resize(n);
  return out;
}

inline Bytes from_hex(std::string_view hex) {
  Bytes out;
  int nibble = -1;
  for (char c : hex) {
    int v = -1;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    if (v < 0) continue;
    if (nibble < 0) {
      nibble = v;
    } else {
      out.push_back(static_cast<std::uint8_t>(nibble * 16 + v));
      nibble = -1;
    }
  }
  return out;
}

inline Bytes from_text(std::string_view text) { return Bytes(text.begin(), text.end()); }

}  // namespace zel::test_data
