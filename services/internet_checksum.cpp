// Sums 16-bit words into 64 bits (no overflow for any buffer that fits in memory), then folds
// the carries back until the sum fits 16 bits.
#include "services/internet_checksum.h"

namespace zel::checksum {

std::uint16_t tcp(ByteView bytes) {
  std::uint64_t sum = 0;
  std::size_t i = 0;
  for (; i + 1 < bytes.size(); i += 2) sum += (std::uint32_t{bytes[i]} << 8) | bytes[i + 1];
  if (i < bytes.size()) sum += std::uint32_t{bytes[i]} << 8;
  while (sum > 0xFFFFu) sum = (sum & 0xFFFFu) + (sum >> 16);
  return static_cast<std::uint16_t>(~sum & 0xFFFFu);
}

}  // namespace zel::checksum
