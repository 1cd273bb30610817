// Base 2: eight "0"/"1" digits per byte, most significant bit first. The decoder skips codes
// 0-32 and refuses bits that do not fill a last byte.
#include "datatypes/base_codecs.h"
#include "datatypes/base_text_reader.h"

namespace zel::binary {

std::string encode_2(ByteView bytes) {
  std::string text;
  text.reserve(bytes.size() * 8);
  for (const u8 b : bytes) {
    for (int bit = 7; bit >= 0; --bit) text.push_back(((b >> bit) & 1) != 0 ? '1' : '0');
  }
  return text;
}

std::optional<Bytes> decode_2(ByteView text, u32 unit) {
  BaseTextReader reader(text, unit);
  Bytes out;
  out.reserve(reader.length() / 8);
  u32 byte = 0;
  int bits = 0;
  while (const std::optional<u32> c = reader.next()) {
    if (*c <= ' ') continue;
    if (*c != '0' && *c != '1') return std::nullopt;
    byte = (byte << 1) | (*c - '0');
    if (++bits == 8) {
      out.push_back(static_cast<u8>(byte));
      byte = 0;
      bits = 0;
    }
  }
  if (bits != 0) return std::nullopt;
  return out;
}

}  // namespace zel::binary
