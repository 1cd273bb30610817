// Chunk by chunk decoding with a bit reader that takes input bytes only as it needs bits, so
// the next chunk begins right after the last byte the previous one used. Every field is checked
// against the stream's size S and every copy against the chunk's bounds.
#include <algorithm>

#include "services/crush.h"

namespace zel::crush {
namespace {

constexpr std::size_t kHeader = 8;
// Reservation from T is bounded by what the stream could possibly produce (a match of 566 bytes
// takes at least 22 bits, so under 256 bytes out per byte in) and by a fixed ceiling.
constexpr std::size_t kReserveBound = std::size_t{64} << 20;
constexpr std::size_t kMaxExpansion = 256;

std::uint32_t little_endian32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
         (std::uint32_t{p[3]} << 24);
}

class BitReader {
 public:
  BitReader(const std::uint8_t* p, const std::uint8_t* end) : p_(p), end_(end) {}

  bool read(int n, std::uint32_t& value) {
    while (count_ < n) {
      if (p_ == end_) return false;
      pending_ |= std::uint64_t{*p_++} << count_;
      count_ += 8;
    }
    value = static_cast<std::uint32_t>(pending_ & ((std::uint64_t{1} << n) - 1));
    pending_ >>= n;
    count_ -= n;
    return true;
  }
  const std::uint8_t* position() const { return p_; }

 private:
  const std::uint8_t* p_;
  const std::uint8_t* end_;
  std::uint64_t pending_ = 0;
  int count_ = 0;
};

// Length codes: a run of up to five 0 bits ended by a 1, then extra bits.
struct LengthClass {
  std::uint32_t base;
  int extra_bits;
};
constexpr LengthClass kLengthClasses[6] = {{0, 2}, {4, 2}, {8, 2}, {12, 3}, {20, 5}, {52, 9}};

bool read_length(BitReader& bits, std::uint32_t& length) {
  int zeros = 0;
  for (; zeros < 5; ++zeros) {
    std::uint32_t bit = 0;
    if (!bits.read(1, bit)) return false;
    if (bit) break;
  }
  std::uint32_t extra = 0;
  if (!bits.read(kLengthClasses[zeros].extra_bits, extra)) return false;
  length = kLengthClasses[zeros].base + extra + 3;
  return true;
}

bool read_distance(BitReader& bits, std::uint32_t& distance) {
  std::uint32_t selector = 0;
  std::uint32_t d = 0;
  if (!bits.read(4, selector)) return false;
  if (selector == 0) {
    if (!bits.read(3, d)) return false;
  } else {
    const int k = static_cast<int>(selector) + 2;
    if (!bits.read(k, d)) return false;
    d += std::uint32_t{1} << k;
  }
  distance = d + 1;
  return true;
}

// Appends the chunk's `length` bytes to `out`.
bool decode_chunk(BitReader& bits, std::size_t length, Bytes& out) {
  const std::size_t start = out.size();
  const std::size_t end = start + length;
  while (out.size() < end) {
    std::uint32_t flag = 0;
    if (!bits.read(1, flag)) return false;
    if (flag == 0) {
      std::uint32_t byte = 0;
      if (!bits.read(8, byte)) return false;
      out.push_back(static_cast<std::uint8_t>(byte));
      continue;
    }
    std::uint32_t len = 0;
    std::uint32_t distance = 0;
    if (!read_length(bits, len) || !read_distance(bits, distance)) return false;
    if (distance > out.size() - start || out.size() + len > end) return false;
    const std::size_t from = out.size() - distance;
    for (std::size_t k = 0; k < len; ++k) out.push_back(out[from + k]);
  }
  return true;
}

}  // namespace

std::optional<Bytes> decompress(ByteView stream) {
  if (stream.size() < kHeader) return std::nullopt;
  const std::size_t size = little_endian32(stream.data());
  const std::size_t total = little_endian32(stream.data() + 4);
  if (size < kHeader || size > stream.size()) return std::nullopt;
  const std::uint8_t* p = stream.data() + kHeader;
  const std::uint8_t* const end = stream.data() + size;
  Bytes out;
  out.reserve(std::min({total, kReserveBound, size * kMaxExpansion}));
  while (p < end) {
    if (end - p < 4) return std::nullopt;
    const std::size_t length = little_endian32(p);
    p += 4;
    if (length < 1 || length > kMaxChunk || length > total - out.size()) return std::nullopt;
    BitReader bits(p, end);
    if (!decode_chunk(bits, length, out)) return std::nullopt;
    p = bits.position();
  }
  if (out.size() != total) return std::nullopt;
  return out;
}

}  // namespace zel::crush
