// The zlib header and trailer around the raw codec.
#include "services/zlib_stream.h"

#include "services/adler32.h"
#include "services/deflate.h"

namespace zel::zlib {
namespace {

// The zlib framing adds a 2-byte header and a 4-byte Adler-32 trailer around the raw stream.
constexpr std::size_t kHeader = 2;
constexpr std::size_t kTrailer = 4;

std::uint32_t big_endian32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         p[3];
}

bool header_ok(std::uint8_t cmf, std::uint8_t flg) {
  // For 78h 01h: 7801h = 30721 = 31 × 991, the method is 8, the window nibble is 7, and the
  // preset-dictionary bit 20h is clear.
  return ((cmf << 8) | flg) % 31 == 0 && (cmf & 0x0F) == 8 && (cmf >> 4) <= 7 &&
         (flg & 0x20) == 0;
}

}  // namespace

Bytes compress(ByteView input) {
  Bytes out{0x78, 0x01};
  deflate::compress_into(input, out);
  const std::uint32_t check = adler32::calc(input);
  // The Adler-32 is appended big-endian, high byte first.
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(check >> shift));
  return out;
}

inflate::Status decompress(ByteView input, Bytes& output, std::size_t max_output) {
  output.clear();
  if (input.size() < kHeader + kTrailer || !header_ok(input[0], input[1]))
    return inflate::Status::format;
  // Only the bytes between the header and the trailer go to inflate.
  const ByteView body = input.subspan(kHeader, input.size() - kHeader - kTrailer);
  const inflate::Status s = inflate::decompress(body, output, max_output);
  if (s != inflate::Status::ok) return s;
  // The checksum is taken over the decoded output and compared with the trailer.
  if (adler32::calc(output) != big_endian32(input.data() + input.size() - kTrailer))
    return inflate::Status::format;
  return inflate::Status::ok;
}

}  // namespace zel::zlib
