// Adler-32 in blocks of 3854 bytes: within a block neither 32-bit sum can overflow, so the
// modulo is taken once per block.
#include "services/adler32.h"

#include <algorithm>

namespace zel::adler32 {
namespace {

constexpr std::uint32_t kModulus = 65521;
constexpr std::size_t kBlock = 3854;

}  // namespace

std::uint32_t calc(ByteView bytes) {
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  while (!bytes.empty()) {
    const std::size_t n = std::min(bytes.size(), kBlock);
    for (std::uint8_t byte : bytes.first(n)) {
      a += byte;
      b += a;
    }
    a %= kModulus;
    b %= kModulus;
    bytes = bytes.subspan(n);
  }
  return (b << 16) | a;
}

}  // namespace zel::adler32
