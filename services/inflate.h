// The deflate decompressor (RFC 1951): stored, fixed-Huffman and dynamic-Huffman blocks.
//
// The output grows as it is decoded, up to a caller-given bound. A raw stream that stops before
// its final block is not an error: the bytes decoded until the input ran out are the result
// (the zlib and gzip framings catch such a cut through their checks). Any malformed stream
// gives a non-zero status; no input can make it read outside the input or the output.
#pragma once
#include <cstddef>
#include <limits>

#include "services/bytes.h"

namespace zel::inflate {

enum class Status : int {
  ok = 0,
  too_large = 1,          // the output would pass the caller's bound
  format = 2,             // a malformed block, code or length; for the framings, a bad header or check
  stored_past_input = 3,  // a stored block runs past the end of the input
  bad_block_type = 4,     // block type 3
  bad_distance = 5,       // a distance reaches before the start of the output
};

inline constexpr std::size_t kNoBound = std::numeric_limits<std::size_t>::max();

// Decodes the raw deflate stream into `output` (emptied first, its capacity kept). On a
// non-zero status `output` holds the bytes decoded before the fault.
Status decompress(ByteView input, Bytes& output, std::size_t max_output = kNoBound);

}  // namespace zel::inflate
