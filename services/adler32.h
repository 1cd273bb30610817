// Adler-32 (the zlib stream check): two sums modulo 65521, reduced once per block of bytes.
#pragma once
#include "services/bytes.h"

namespace zel::adler32 {

// The Adler-32 of the bytes (1 for no bytes): b x 65536 + a.
std::uint32_t calc(ByteView bytes);

}  // namespace zel::adler32
