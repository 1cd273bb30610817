// zlib as the independent reference for the deflate tests: compress at a level and decompress,
// in raw (window bits -15), zlib (15) or gzip (31) framing.
#pragma once
#include <zlib.h>

#include <stdexcept>

#include "services/bytes.h"

namespace zel::zlib_reference {

inline constexpr int kRaw = -15;
inline constexpr int kZlib = 15;
inline constexpr int kGzip = 31;

inline Bytes compress(ByteView data, int window_bits, int level = 6, int strategy = Z_DEFAULT_STRATEGY) {
  z_stream s{};
  if (deflateInit2(&s, level, Z_DEFLATED, window_bits, 8, strategy) != Z_OK)
    throw std::runtime_error("deflateInit2");
  Bytes out(deflateBound(&s, data.size()));
  s.next_in = const_cast<Bytef*>(data.data());
  s.avail_in = static_cast<uInt>(data.size());
  s.next_out = out.data();
  s.avail_out = static_cast<uInt>(out.size());
  const int rc = ::deflate(&s, Z_FINISH);
  out.resize(s.total_out);
  deflateEnd(&s);
  if (rc != Z_STREAM_END) throw std::runtime_error("deflate");
  return out;
}

// The decompressed bytes, or throws when zlib finds the stream invalid or incomplete.
inline Bytes decompress(ByteView data, int window_bits) {
  z_stream s{};
  if (inflateInit2(&s, window_bits) != Z_OK) throw std::runtime_error("inflateInit2");
  s.next_in = const_cast<Bytef*>(data.data());
  s.avail_in = static_cast<uInt>(data.size());
  Bytes out;
  int rc = Z_OK;
  while (rc == Z_OK) {
    std::uint8_t chunk[65536];
    s.next_out = chunk;
    s.avail_out = sizeof chunk;
    rc = ::inflate(&s, Z_NO_FLUSH);
    out.insert(out.end(), chunk, chunk + (sizeof chunk - s.avail_out));
    if (rc == Z_BUF_ERROR && s.avail_in == 0) break;
  }
  inflateEnd(&s);
  if (rc != Z_STREAM_END) throw std::runtime_error("inflate");
  return out;
}

}  // namespace zel::zlib_reference
