// Base 16: two upper-case digits per byte, high nibble first. The decoder reads digits of
// either case, skips codes 0-32 and drops a single digit left over at the end.
#include "datatypes/base_codecs.h"
#include "datatypes/base_text_reader.h"
#include "datatypes/hex_digits.h"

namespace zel::binary {

std::string encode_16(ByteView bytes) {
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const u8 b : bytes) {
    text.push_back(kUpperHexDigits[b >> 4]);
    text.push_back(kUpperHexDigits[b & 0xF]);
  }
  return text;
}

std::optional<Bytes> decode_16(ByteView text, u32 unit) {
  BaseTextReader reader(text, unit);
  Bytes out;
  out.reserve(reader.length() / 2);
  u32 byte = 0;
  bool half = false;
  while (const std::optional<u32> c = reader.next()) {
    if (*c <= ' ') continue;
    const int digit = hex_digit_value(*c);
    if (digit < 0) return std::nullopt;
    byte = (byte << 4) | static_cast<u32>(digit);
    if (half) out.push_back(static_cast<u8>(byte));
    half = !half;
  }
  return out;
}

}  // namespace zel::binary
