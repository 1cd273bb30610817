// The gzip header, its optional fields and the trailer around the raw codec.
#include "services/gzip_stream.h"

#include <algorithm>
#include <array>

#include "services/crc32.h"
#include "services/deflate.h"

namespace zel::gzip {
namespace {

constexpr std::array<std::uint8_t, 10> kHeader{0x1F, 0x8B, 0x08, 0x00, 0x00,
                                               0x00, 0x00, 0x00, 0x04, 0x04};
constexpr std::size_t kFixedHeader = 10;
constexpr std::size_t kTrailer = 8;
constexpr std::size_t kMinimum = kFixedHeader + kTrailer;
// The most output reserved up front from the trailer's length: no more than deflate data can
// expand to (under 1032 bytes out per byte in) and a fixed ceiling; beyond it the output grows.
constexpr std::size_t kReserveBound = std::size_t{64} << 20;
constexpr std::size_t kMaxExpansion = 1032;

constexpr std::uint8_t kFlagHeaderCrc = 0x02;
constexpr std::uint8_t kFlagExtra = 0x04;
constexpr std::uint8_t kFlagName = 0x08;
constexpr std::uint8_t kFlagComment = 0x10;
constexpr std::uint8_t kFlagsReserved = 0xE0;

std::uint32_t little_endian(const std::uint8_t* p, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

void append_little_endian32(Bytes& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The offset of the deflate data after the header and its optional fields, or 0 when the
// header is malformed. `limit` is where the trailer begins.
std::size_t data_offset(ByteView in, std::size_t limit) {
  if (in[0] != 0x1F || in[1] != 0x8B || in[2] != 0x08) return 0;
  const std::uint8_t flags = in[3];
  if (flags & kFlagsReserved) return 0;
  std::size_t at = kFixedHeader;
  if (flags & kFlagExtra) {
    if (at + 2 > limit) return 0;
    const std::size_t xlen = little_endian(in.data() + at, 2);
    if (xlen > limit - at - 2) return 0;
    at += 2 + xlen;
  }
  for (std::uint8_t field : {kFlagName, kFlagComment}) {
    if (!(flags & field)) continue;
    while (at < limit && in[at] != 0) ++at;
    if (at == limit) return 0;
    ++at;
  }
  if (flags & kFlagHeaderCrc) {
    if (at + 2 > limit) return 0;
    const std::uint32_t crc = crc32::calc(in.first(at)) & 0xFFFFu;
    if (little_endian(in.data() + at, 2) != crc) return 0;
    at += 2;
  }
  return at;
}

}  // namespace

Bytes compress(ByteView input) {
  Bytes out(kHeader.begin(), kHeader.end());
  deflate::compress_into(input, out);
  append_little_endian32(out, crc32::calc(input));
  append_little_endian32(out, static_cast<std::uint32_t>(input.size()));
  return out;
}

inflate::Status decompress(ByteView input, Bytes& output, std::size_t max_output) {
  output.clear();
  if (input.size() < kMinimum) return inflate::Status::format;
  const std::size_t limit = input.size() - kTrailer;
  const std::size_t start = data_offset(input, limit);
  if (start == 0) return inflate::Status::format;
  const std::uint32_t expected_crc = little_endian(input.data() + limit, 4);
  const std::uint32_t expected_size = little_endian(input.data() + limit + 4, 4);
  if (expected_size > max_output) return inflate::Status::too_large;
  output.reserve(std::min({std::size_t{expected_size}, kReserveBound, input.size() * kMaxExpansion}));
  const inflate::Status s =
      inflate::decompress(input.subspan(start, limit - start), output, max_output);
  if (s != inflate::Status::ok) return s;
  if (static_cast<std::uint32_t>(output.size()) != expected_size ||
      crc32::calc(output) != expected_crc)
    return inflate::Status::format;
  return inflate::Status::ok;
}

}  // namespace zel::gzip
