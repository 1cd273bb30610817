// Percent encoding and decoding over UTF-8 bytes; see percent_coding.h.
#include "datatypes/percent_coding.h"

#include <optional>
#include <utility>

#include "datatypes/hex_digits.h"
#include "runtime/utf8_decoder.h"

namespace zel::url {
namespace {

constexpr char32_t kInvalidSequence = 0xFFFE;

bool bare_in_component(u8 b) {
  return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
         b == '-' || b == '.' || b == '_' || b == '~';
}

bool bare_in_url(u8 b) {
  if (bare_in_component(b)) return true;
  return std::string_view("!#$&'()*+,/:=?@").find(static_cast<char>(b)) != std::string_view::npos;
}

// Bytes of the sequence a lead byte announces: 4 from F0h, 3 from E0h, 2 from C0h, else 0.
std::size_t announced_size(u8 lead) {
  return static_cast<std::size_t>(unicode::utf8_char_size(lead));
}

bool continuation(u8 b) { return (b & 0xC0) == 0x80; }

// The code point of the sequence at the start of `bytes`, under the validating decoder's
// rules, with the bytes it takes; nothing when the sequence is invalid or cut short.
std::optional<std::pair<char32_t, std::size_t>> decode_sequence(ByteView bytes) {
  const u8 lead = bytes[0];
  if (lead < 0x80) return std::pair{char32_t{lead}, std::size_t{1}};
  if (lead < 0xC0 || lead >= 0xF8) return std::nullopt;
  const std::size_t size = announced_size(lead);
  if (bytes.size() < size) return std::nullopt;
  char32_t cp = lead & (0x7F >> size);
  for (std::size_t i = 1; i < size; ++i) {
    if (!continuation(bytes[i])) return std::nullopt;
    cp = (cp << 6) | (bytes[i] & 0x3F);
  }
  if (size == 3 && cp >= 0xDC00 && cp <= 0xDCFF) return std::nullopt;
  if (cp > 0x10FFFF) return std::nullopt;
  return std::pair{cp, size};
}

// Decodes `size` consecutive escapes at the start of `text` into `bytes`; false when one of
// them is missing.
bool decode_escapes(ByteView text, std::size_t size, std::array<u8, 4>& bytes) {
  for (std::size_t i = 0; i < size; ++i) {
    const ByteView at = text.size() > 3 * i ? text.subspan(3 * i) : ByteView{};
    const std::optional<u8> b = decode_escape(at);
    if (!b) return false;
    bytes[i] = *b;
  }
  return true;
}

}  // namespace

PercentEscape encode_char(PercentSet set, u8 byte) {
  const bool bare = set == PercentSet::component ? bare_in_component(byte) : bare_in_url(byte);
  if (bare) return {{static_cast<char>(byte), 0, 0}, 1};
  return {{'%', kUpperHexDigits[byte >> 4], kUpperHexDigits[byte & 0xF]}, 3};
}

std::optional<u8> decode_escape(ByteView text) {
  if (text.size() < 3 || text[0] != '%') return std::nullopt;
  const int high = hex_digit_value(text[1]);
  const int low = hex_digit_value(text[2]);
  if (high < 0 || low < 0) return std::nullopt;
  return static_cast<u8>(high << 4 | low);
}

std::string encode(ByteView utf8, PercentSet set) {
  std::string text;
  text.reserve(utf8.size());
  for (const u8 b : utf8) text += encode_char(set, b).text();
  return text;
}

std::u32string decode(ByteView utf8) {
  std::u32string text;
  text.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const ByteView rest = utf8.subspan(pos);
    if (const std::optional<u8> b = decode_escape(rest)) {
      const std::size_t size = announced_size(*b);
      if (size == 0) {
        text.push_back(*b);
        pos += 3;
        continue;
      }
      std::array<u8, 4> bytes{};
      if (decode_escapes(rest, size, bytes)) {
        const auto sequence = decode_sequence(ByteView(bytes.data(), size));
        text.push_back(sequence ? sequence->first : kInvalidSequence);
        pos += 3 * size;
        continue;
      }
    }
    const auto sequence = decode_sequence(rest);
    text.push_back(sequence ? sequence->first : kInvalidSequence);
    pos += sequence ? sequence->second : 1;
  }
  return text;
}

}  // namespace zel::url
