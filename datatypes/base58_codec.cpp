// Base 58 over the alphabet without 0, O, I and l: the bytes read as one big-endian number,
// written most significant digit first, each leading zero byte as a "1" (and back). Both
// directions are quadratic in the length, as positional conversion between these bases is.
#include <string_view>

#include "datatypes/base_codecs.h"
#include "datatypes/base_digit_table.h"
#include "datatypes/base_text_reader.h"

namespace zel::binary {
namespace {

constexpr std::string_view kAlphabet =
    "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";
constexpr DigitTable kDigits = make_digit_table(kAlphabet);

// Converts big-endian digits of base `from` into big-endian digits of base `to`, leading zero
// digits of the result dropped. `out_size` must hold the result.
std::vector<u8> convert(const u8* digits, std::size_t count, u32 from, u32 to,
                        std::size_t out_size) {
  std::vector<u8> out(out_size, 0);
  std::size_t used = 0;  // digits of `out` in use, at its right end
  for (std::size_t i = 0; i < count; ++i) {
    u32 carry = digits[i];
    std::size_t j = 0;
    for (auto it = out.rbegin(); (carry != 0 || j < used) && it != out.rend(); ++it, ++j) {
      carry += from * *it;
      *it = static_cast<u8>(carry % to);
      carry /= to;
    }
    used = j;
  }
  return {out.end() - static_cast<std::ptrdiff_t>(used), out.end()};
}

std::size_t leading_zeros(const u8* digits, std::size_t count) {
  std::size_t z = 0;
  while (z < count && digits[z] == 0) ++z;
  return z;
}

}  // namespace

std::string encode_58(ByteView bytes) {
  const std::size_t zeros = leading_zeros(bytes.data(), bytes.size());
  const std::size_t rest = bytes.size() - zeros;
  // log(256) / log(58) < 1.37
  const std::vector<u8> digits = convert(bytes.data() + zeros, rest, 256, 58, rest * 137 / 100 + 1);
  std::string text(zeros, '1');
  for (const u8 d : digits) text.push_back(kAlphabet[d]);
  return text;
}

std::optional<Bytes> decode_58(ByteView text, u32 unit) {
  BaseTextReader reader(text, unit);
  std::vector<u8> digits;
  digits.reserve(reader.length());
  while (const std::optional<u32> c = reader.next()) {
    const u8 entry = digit_entry(kDigits, *c);
    if (entry == kInvalid) return std::nullopt;
    if (entry != kSkipped) digits.push_back(entry);
  }
  const std::size_t zeros = leading_zeros(digits.data(), digits.size());
  const std::size_t rest = digits.size() - zeros;
  // log(58) / log(256) < 0.74
  const std::vector<u8> number = convert(digits.data() + zeros, rest, 58, 256, rest * 74 / 100 + 1);
  Bytes out(zeros, 0);
  out.insert(out.end(), number.begin(), number.end());
  return out;
}

}  // namespace zel::binary
