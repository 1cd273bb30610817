// The byte-buffer vocabulary of the codecs and checksums: a read-only view of input bytes and
// a growable output buffer. The natives hand in the bytes of a binary! or the UTF-8 of a
// string! as a view and copy a result buffer into a new binary!.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace zel {

using ByteView = std::span<const std::uint8_t>;
using Bytes = std::vector<std::uint8_t>;

}  // namespace zel
