// The 16-bit internet checksum (the `tcp` checksum method): the complement of the
// end-around-carry sum of big-endian 16-bit words.
#pragma once
#include "services/bytes.h"

namespace zel::checksum {

// The internet checksum of the bytes; an odd last byte is the high byte of a zero-padded word.
std::uint16_t tcp(ByteView bytes);

}  // namespace zel::checksum
