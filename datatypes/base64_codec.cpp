// Base 64 with the standard alphabet and "=" padding: three bytes to four characters. The
// decoder stops at the first "=", which must follow two or three digits of a group.
#include <string_view>

#include "datatypes/base_codecs.h"
#include "datatypes/base_digit_table.h"
#include "datatypes/base_text_reader.h"

namespace zel::binary {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr DigitTable kDigits = make_digit_table(kAlphabet);

}  // namespace

// Each full group of three bytes becomes one 24-bit number, cut into four 6-bit fields from the
// top (shifts 18, 12, 6, 0), each field indexing the alphabet.
std::string encode_64(ByteView bytes) {
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const u32 group = u32{bytes[i]} << 16 | u32{bytes[i + 1]} << 8 | bytes[i + 2];
    for (int shift = 18; shift >= 0; shift -= 6) text.push_back(kAlphabet[(group >> shift) & 63]);
  }
  // One or two bytes may be left. With one byte 4Dh, the group is 4D0000h: digits 19 and 16 give
  // "TQ", then "==".
  const std::size_t left = bytes.size() - i;
  if (left == 0) return text;
  const u32 group = u32{bytes[i]} << 16 | (left == 2 ? u32{bytes[i + 1]} << 8 : 0);
  text.push_back(kAlphabet[group >> 18]);
  text.push_back(kAlphabet[(group >> 12) & 63]);
  text.push_back(left == 2 ? kAlphabet[(group >> 6) & 63] : '=');
  text.push_back('=');
  return text;
}

// `group` collects 6 bits per digit and `pending` counts the digits of the current group. Skipped
// characters add nothing.
std::optional<Bytes> decode_64(ByteView text, u32 unit) {
  BaseTextReader reader(text, unit);
  Bytes out;
  out.reserve((reader.length() + 3) / 4 * 3);
  u32 group = 0;
  int pending = 0;
  while (const std::optional<u32> c = reader.next()) {
    if (*c == '=') {
      // With pending 3 the group holds 18 bits, so its two bytes sit at shifts 10 and 2. With
      // pending 2 it holds 12 bits and one byte at shift 4. The low padding bits are dropped.
      if (pending < 2) return std::nullopt;
      out.push_back(static_cast<u8>(group >> (pending == 3 ? 10 : 4)));
      if (pending == 3) out.push_back(static_cast<u8>(group >> 2));
      return out;
    }
    const u8 entry = digit_entry(kDigits, *c);
    if (entry == kInvalid) return std::nullopt;
    if (entry == kSkipped) continue;
    group = (group << 6) | entry;
    if (++pending == 4) {
      out.push_back(static_cast<u8>(group >> 16));
      out.push_back(static_cast<u8>(group >> 8));
      out.push_back(static_cast<u8>(group));
      group = 0;
      pending = 0;
    }
  }
  // Reached only without "=": a partly filled group left in `group` is discarded.
  return out;
}

}  // namespace zel::binary
