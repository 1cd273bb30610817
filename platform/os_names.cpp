// Escaping of bytes that are not UTF-8 in OS names, and the way back.
#include "platform/os_names.h"

#include <cstdint>

namespace zel::platform {

namespace {

using u8 = std::uint8_t;

bool continuation(u8 b) { return (b & 0xC0) == 0x80; }

// Length of the valid UTF-8 sequence at s[i], or 0 when it is not one (overlong forms,
// surrogates and code points above 10FFFFh are not valid).
std::size_t valid_sequence(std::string_view s, std::size_t i) {
  const auto b = static_cast<u8>(s[i]);
  if (b < 0x80) return 1;
  std::size_t need;
  std::uint32_t cp;
  std::uint32_t min;
  if (b >= 0xC2 && b <= 0xDF) {
    need = 2, cp = b & 0x1F, min = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    need = 3, cp = b & 0x0F, min = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    need = 4, cp = b & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (i + need > s.size()) return 0;
  for (std::size_t k = 1; k < need; ++k) {
    const auto c = static_cast<u8>(s[i + k]);
    if (!continuation(c)) return 0;
    cp = (cp << 6) | (c & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return need;
}

void append_escape(std::string& out, u8 b) {
  const std::uint32_t cp = 0xDB00u + b;
  out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
  out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
  out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
}

// The escaped byte at name[i] (ED AE/AF xx, decoding to U+DB80-U+DBFF), or -1.
int escaped_byte(std::string_view name, std::size_t i) {
  if (i + 3 > name.size()) return -1;
  const auto b0 = static_cast<u8>(name[i]);
  const auto b1 = static_cast<u8>(name[i + 1]);
  const auto b2 = static_cast<u8>(name[i + 2]);
  if (b0 != 0xED || (b1 != 0xAE && b1 != 0xAF) || !continuation(b2)) return -1;
  return static_cast<int>(((b1 & 0x3Fu) << 6 | (b2 & 0x3Fu)) & 0xFFu);
}

}  // namespace

std::string name_from_os(std::string_view os_bytes) {
  std::string out;
  out.reserve(os_bytes.size());
  for (std::size_t i = 0; i < os_bytes.size();) {
    const std::size_t n = valid_sequence(os_bytes, i);
    if (n == 0) {
      append_escape(out, static_cast<u8>(os_bytes[i]));
      ++i;
    } else {
      out.append(os_bytes.substr(i, n));
      i += n;
    }
  }
  return out;
}

std::optional<std::string> os_from_name(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (std::size_t i = 0; i < name.size();) {
    if (name[i] == '\0') return std::nullopt;
    const int b = escaped_byte(name, i);
    if (b >= 0x80) {
      out.push_back(static_cast<char>(b));
      i += 3;
    } else {
      out.push_back(name[i]);
      ++i;
    }
  }
  return out;
}

}  // namespace zel::platform
