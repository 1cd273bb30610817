// An LSB-first bit writer appending to a byte buffer: the first bit written is bit 0 of the
// first byte, and a field of n bits is written with its least significant bit first. Deflate
// and the crush stream both pack their bits this way.
#pragma once
#include "services/bytes.h"

namespace zel {

class LsbBitWriter {
 public:
  explicit LsbBitWriter(Bytes& out) : out_(out) {}

  // Appends the low `n` bits of `bits` (n at most 32).
  void put(std::uint32_t bits, int n) {
    pending_ |= std::uint64_t{bits & mask(n)} << count_;
    count_ += n;
    if (count_ >= 32) {
      for (int i = 0; i < 4; ++i) out_.push_back(static_cast<std::uint8_t>(pending_ >> (8 * i)));
      pending_ >>= 32;
      count_ -= 32;
    }
  }

  // Completes the last partial byte with zero bits; the next field starts on a byte boundary.
  void align() {
    while (count_ > 0) {
      out_.push_back(static_cast<std::uint8_t>(pending_));
      pending_ >>= 8;
      count_ = count_ > 8 ? count_ - 8 : 0;
    }
    pending_ = 0;
  }

 private:
  static constexpr std::uint32_t mask(int n) {
    return n >= 32 ? 0xFFFFFFFFu : (std::uint32_t{1} << n) - 1;
  }

  Bytes& out_;
  std::uint64_t pending_ = 0;
  int count_ = 0;
};

}  // namespace zel
