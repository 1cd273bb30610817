// Deflate in the gzip framing (RFC 1952): a 10-byte header (optionally followed by an extra
// field, a name, a comment and a header CRC), the raw stream, then the CRC-32 and the length of
// the uncompressed data, both little-endian. One member per stream.
#pragma once
#include "services/bytes.h"
#include "services/inflate.h"

namespace zel::gzip {

// The gzip stream of the input: header 1Fh 8Bh 08h 00h, no time stamp, extra flags 4, system 4.
// Input that already looks like gzip is compressed like any other.
Bytes compress(ByteView input);

// Decodes a gzip stream into `output`. Status format for: fewer than 18 bytes, a wrong magic or
// method, reserved flags, optional fields that run into the trailer, a header CRC, data CRC or
// length that does not match; too_large when the trailer's length passes the bound; other
// inflate statuses pass through. The trailer's length only sizes a bounded reservation.
inflate::Status decompress(ByteView input, Bytes& output,
                           std::size_t max_output = inflate::kNoBound);

}  // namespace zel::gzip
