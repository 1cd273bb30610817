// Choice of a base codec and the room reserved for its text; see base_codecs.h.
#include "datatypes/base_codecs.h"

#include <limits>

namespace zel::binary {

std::optional<Base> base_of(i32 number) {
  switch (number) {
    case 2: return Base::base2;
    case 16: return Base::base16;
    case 58: return Base::base58;
    case 64: return Base::base64;
    default: return std::nullopt;
  }
}

std::optional<i32> encoded_capacity(Base base, std::size_t n) {
  constexpr i64 kMax = std::numeric_limits<i32>::max();
  if (n > static_cast<std::size_t>(kMax)) return std::nullopt;
  const i64 m = static_cast<i64>(n);
  // Every term is non-negative, so a step overflows exactly when the total exceeds the range.
  i64 room = 0;
  switch (base) {
    case Base::base2: room = 8 * m + 2 * (m / 8) + 4; break;
    case Base::base16: room = 2 * m + m / 32 + 32; break;
    case Base::base58: room = 2 * m; break;
    case Base::base64: room = 4 * (m / 3) + (4 * (m % 3)) / 3 + 2 * (m / 32) + 5; break;
  }
  if (room > kMax) return std::nullopt;
  return static_cast<i32>(room);
}

std::string encode(Base base, ByteView bytes) {
  switch (base) {
    case Base::base2: return encode_2(bytes);
    case Base::base16: return encode_16(bytes);
    case Base::base58: return encode_58(bytes);
    case Base::base64: return encode_64(bytes);
  }
  return {};
}

std::optional<Bytes> decode(Base base, ByteView text, u32 unit) {
  switch (base) {
    case Base::base2: return decode_2(text, unit);
    case Base::base16: return decode_16(text, unit);
    case Base::base58: return decode_58(text, unit);
    case Base::base64: return decode_64(text, unit);
  }
  return std::nullopt;
}

}  // namespace zel::binary
