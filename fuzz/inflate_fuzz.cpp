// Feeds arbitrary bytes to the raw, zlib and gzip decoders. The output bound keeps a stream that
// expands a thousandfold from exhausting memory; any status is fine, a fault is not.
#include <cstddef>
#include <cstdint>

#include "services/gzip_stream.h"
#include "services/inflate.h"
#include "services/zlib_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kBound = std::size_t{16} << 20;
  const zel::ByteView input(data, size);
  zel::Bytes out;
  zel::inflate::decompress(input, out, kBound);
  zel::zlib::decompress(input, out, kBound);
  zel::gzip::decompress(input, out, kBound);
  return 0;
}
