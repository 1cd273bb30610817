// The crush stream: the runtime's own LZ77 format (compressed Zelbin payloads, the collector's
// stack-map table). Layout, little-endian: u32 S (the whole stream's size, header included),
// u32 T (the decompressed size), then chunks until offset S. A chunk is a u32 L (1 to 1 MiB,
// the bytes it decompresses to) and an LSB-first bit stream of tokens padded to a byte:
// literal = bit 0 + 8 bits; match = bit 1 + a length code (3 to 566 bytes) + a distance code
// (1 to 262144 bytes back, never before the chunk's start).
#pragma once
#include <optional>

#include "services/bytes.h"

namespace zel::crush {

inline constexpr std::size_t kMaxChunk = 1048576;
inline constexpr std::size_t kMinSource = 128;

// The bytes the stream at the start of `stream` decompresses to (bytes after its size S are
// not read). nullopt on any corrupt stream: S outside 8 to the bytes given, a chunk length
// outside 1 to 1 MiB or passing T, a chunk whose tokens run past S or past L, a back-reference
// before the chunk's start, or chunks that do not add up to T. T sizes only a bounded
// reservation; the output grows as it is decoded.
std::optional<Bytes> decompress(ByteView stream);

// The crush stream of the source; nullopt when the source is shorter than 128 bytes or the
// stream would be longer than the source.
std::optional<Bytes> compress(ByteView source);

}  // namespace zel::crush
