// CRC-32 as used by zlib, gzip and IEEE 802.3: reflected polynomial 0xEDB88320, initial value
// all ones, final complement. The table is built at compile time, so no state is kept.
#pragma once
#include "services/bytes.h"

namespace zel::crc32 {

// The CRC-32 of the bytes (0 for no bytes).
std::uint32_t calc(ByteView bytes);

}  // namespace zel::crc32
