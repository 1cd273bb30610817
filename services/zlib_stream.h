// Deflate in the zlib framing (RFC 1950): a 2-byte header, the raw stream, and the Adler-32
// of the uncompressed data in big-endian order.
#pragma once
#include "services/bytes.h"
#include "services/inflate.h"

namespace zel::zlib {

// The zlib stream of the input, with the header 78h 01h.
Bytes compress(ByteView input);

// Decodes a zlib stream into `output`. Status format for: fewer than 6 bytes, a header whose
// check fails (not a multiple of 31), a method other than 8, a window above 32 KiB, a preset
// dictionary, or an Adler-32 that does not match; other inflate statuses pass through.
inflate::Status decompress(ByteView input, Bytes& output,
                           std::size_t max_output = inflate::kNoBound);

}  // namespace zel::zlib
