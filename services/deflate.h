// The deflate compressor (RFC 1951): the whole input as one final block with the fixed Huffman
// codes, matches found through a small hash table of earlier positions (1024 buckets of 4
// entries, the first qualifying entry taken, no search for a longer match). It favours speed
// and a small fixed table over ratio. Any decoder of RFC 1951 reads its output.
#pragma once
#include "services/bytes.h"

namespace zel::deflate {

// The raw deflate stream of the input.
Bytes compress(ByteView input);

// Appends the raw deflate stream of the input to `out` (for the zlib and gzip framings).
void compress_into(ByteView input, Bytes& out);

}  // namespace zel::deflate
