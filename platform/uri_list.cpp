// Writing and reading text/uri-list (see uri_list.h).
#include "platform/uri_list.h"

#include <optional>

namespace zel::platform {

namespace {

constexpr std::string_view kFileScheme = "file://";

// These bytes are written as they are. Every other byte becomes %XX, including space, '%' and each
// byte of a multi-byte UTF-8 character.
bool plain_q(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
}

// Both letter cases are accepted. -1 marks a byte that is not a hex digit.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Gives nullopt when a '%' lacks two hex digits after it, as in "a%2" or "%zz". "%2F" becomes '/'.
// The i += 2 plus the loop's ++i steps past the whole escape.
std::optional<std::string> percent_decoded(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      out += s[i];
      continue;
    }
    const int hi = i + 1 < s.size() ? hex_value(s[i + 1]) : -1;
    const int lo = i + 2 < s.size() ? hex_value(s[i + 2]) : -1;
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

// The path of one file:// URI line, or nullopt.
std::optional<std::string> local_path(std::string_view line) {
  // substr clamps its length, so a line shorter than the scheme simply compares unequal.
  if (line.substr(0, kFileScheme.size()) != kFileScheme) return std::nullopt;
  line.remove_prefix(kFileScheme.size());
  const std::size_t slash = line.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::string_view host = line.substr(0, slash);
  if (!host.empty() && host != "localhost") return std::nullopt;
  std::optional<std::string> path = percent_decoded(line.substr(slash));
  // "%00" decodes to a NUL byte, which no file path can hold, so the line is dropped.
  if (path && path->find('\0') != std::string::npos) return std::nullopt;
  return path;
}

}  // namespace

std::string to_uri_list(const std::vector<std::string>& paths) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const std::string& path : paths) {
    out += kFileScheme;
    for (const char ch : path) {
      const auto c = static_cast<unsigned char>(ch);
      if (plain_q(c)) {
        out += ch;
      } else {
        out += '%';
        // The high nibble comes first, in upper-case hex. Space (0x20) becomes "%20" and byte 0xC3
        // becomes "%C3".
        out += kHex[c >> 4];
        out += kHex[c & 15];
      }
    }
    // Every line ends in CR LF, the last one included. An empty vector gives an empty string.
    out += "\r\n";
  }
  return out;
}

std::vector<std::string> from_uri_list(std::string_view list) {
  std::vector<std::string> paths;
  while (!list.empty()) {
    // A last line without a trailing LF is still read, because end is npos and substr takes the
    // rest.
    const std::size_t end = list.find('\n');
    std::string_view line = list.substr(0, end);
    list = end == std::string_view::npos ? std::string_view{} : list.substr(end + 1);
    // Lines ended by a bare LF are accepted as well as CR LF ones.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    // Lines that local_path rejects are dropped silently. The other paths keep their order.
    if (std::optional<std::string> path = local_path(line)) paths.push_back(std::move(*path));
  }
  return paths;
}

}  // namespace zel::platform
