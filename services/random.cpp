// The generator's state and its three steps: seeding, regeneration every 624 outputs, and
// tempering. Right shifts copy bit 31 (arithmetic), so they are done on signed values; the
// first and last tempering steps therefore clear bit 31 of every output.
#include "services/random.h"

#include <array>

#include "services/crypto.h"

namespace zel::random {
namespace {

constexpr int kWords = 624;
constexpr int kShift = 397;
constexpr std::int32_t kMaxDraw = 2147483647;

struct Generator {
  std::array<std::uint32_t, kWords> state{};
  int index = 0;
};

Generator& generator() {
  static Generator g;
  return g;
}

// Arithmetic right shift of a 32-bit word (defined for negative values since C++20).
constexpr std::uint32_t sar(std::uint32_t x, int n) {
  return static_cast<std::uint32_t>(static_cast<std::int32_t>(x) >> n);
}

void regenerate(Generator& g) {
  for (int i = 0; i < kWords; ++i) {
    const std::uint32_t following = g.state[static_cast<std::size_t>((i + 1) % kWords)];
    const std::uint32_t y = (g.state[static_cast<std::size_t>(i)] & 0x80000000u) |
                            (following & 0x7FFFFFFFu);
    std::uint32_t word = g.state[static_cast<std::size_t>((i + kShift) % kWords)] ^ sar(y, 1);
    if (following & 1u) word ^= 0x9908B0DFu;
    g.state[static_cast<std::size_t>(i)] = word;
  }
  g.index = 0;
}

std::optional<std::int32_t> draw(bool secure) {
  if (secure) return secure_next();
  return next();
}

}  // namespace

void init() { seed(kStartSeed); }

void seed(std::uint32_t s) {
  Generator& g = generator();
  g.state[0] = s;
  for (std::uint32_t i = 1; i < kWords; ++i) {
    const std::uint32_t prev = g.state[i - 1];
    g.state[i] = 1812433253u * (prev ^ sar(prev, 30)) + i;
  }
  g.index = 0;
}

std::int32_t next() {
  Generator& g = generator();
  if (g.index == kWords) regenerate(g);
  std::uint32_t y = g.state[static_cast<std::size_t>(g.index++)];
  y ^= sar(y, 11);
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  y ^= sar(y, 18);
  return static_cast<std::int32_t>(y);
}

std::optional<std::int32_t> secure_next() {
  std::array<std::uint8_t, 4> bytes{};
  if (!crypto::random_bytes(bytes)) return std::nullopt;
  const std::uint32_t v = std::uint32_t{bytes[0]} | (std::uint32_t{bytes[1]} << 8) |
                          (std::uint32_t{bytes[2]} << 16) | (std::uint32_t{bytes[3]} << 24);
  return static_cast<std::int32_t>(v & 0x7FFFFFFFu);
}

std::optional<std::int32_t> int_(bool secure, std::int32_t n) {
  if (n == 0) return 0;
  if (n == INT32_MIN) {
    const std::optional<std::int32_t> d = draw(secure);
    if (!d) return std::nullopt;
    return -1 - *d;
  }
  if (n < 0) {
    const std::optional<std::int32_t> r = int_(secure, -n);
    if (!r) return std::nullopt;
    return -*r;
  }
  const std::int32_t limit = (kMaxDraw / n) * n;
  for (;;) {
    const std::optional<std::int32_t> d = draw(secure);
    if (!d) return std::nullopt;
    if (*d < limit) return *d % n + 1;
  }
}

}  // namespace zel::random
