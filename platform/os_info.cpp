// os-release parsing and uname fields.
#include "platform/os_info.h"

#include <sys/utsname.h>

#include "platform/file_io.h"

namespace zel::platform {

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

// Reads a run of digits at text[at], advancing at; saturates rather than overflowing.
std::int32_t number_at(std::string_view text, std::size_t& at) {
  // The value is 64-bit and clamped after every digit, so the next multiply cannot overflow;
  // 99999999999 ends as 2147483647.
  std::int64_t value = 0;
  while (at < text.size() && digit(text[at])) {
    value = value * 10 + (text[at++] - '0');
    if (value > 0x7FFFFFFF) value = 0x7FFFFFFF;
  }
  return static_cast<std::int32_t>(value);
}

// The value of a KEY=value line: quotes (double or single) removed, backslash escapes taken.
std::string unquote(std::string_view raw) {
  // An unquoted value comes back exactly as written, trailing spaces included.
  if (raw.empty() || (raw.front() != '"' && raw.front() != '\'')) return std::string(raw);
  const char quote = raw.front();
  std::string value;
  // The value ends at the matching quote, or at the line's end when there is none. Only inside
  // double quotes does a backslash take the next character as it is, so "a\"b" gives a"b, and a
  // backslash that ends the line is kept.
  for (std::size_t i = 1; i < raw.size() && raw[i] != quote; ++i) {
    if (raw[i] == '\\' && quote == '"' && i + 1 < raw.size()) ++i;
    value.push_back(raw[i]);
  }
  return value;
}

// A key matches only at the start of a line with = right after it, so VERSION_ID is skipped when
// looking for VERSION. The first match wins, and an absent key gives an empty string, the same as
// an empty value.
std::string field(std::string_view text, std::string_view key) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    if (line.size() > key.size() && line.substr(0, key.size()) == key && line[key.size()] == '=') {
      return unquote(line.substr(key.size() + 1));
    }
    start = end + 1;
  }
  return {};
}

// A small text file whole (at most 64 KiB); empty when it cannot be read.
std::string read_text(const char* path) {
  // A longer file is cut at 64 KiB. A failed or zero-length read stops the loop and keeps what was
  // read so far.
  const int fd = simple_io::open_file(path, simple_io::kRead);
  if (fd < 0) return {};
  std::string text(65536, '\0');
  std::size_t used = 0;
  while (used < text.size()) {
    const std::int64_t n = simple_io::read_data(fd, text.data() + used, text.size() - used);
    if (n <= 0) break;
    used += static_cast<std::size_t>(n);
  }
  simple_io::close_file(fd);
  text.resize(used);
  return text;
}

}  // namespace

// NAME and VERSION are joined only when both are present. An empty text, as from a missing file,
// yields "Linux".
std::string distribution_name(std::string_view os_release) {
  std::string name = field(os_release, "PRETTY_NAME");
  if (!name.empty()) return name;
  name = field(os_release, "NAME");
  const std::string version = field(os_release, "VERSION");
  if (!name.empty() && !version.empty()) name += " " + version;
  return name.empty() ? "Linux" : name;
}

std::string arch_word(std::string_view machine) {
  if (machine == "x86_64" || machine == "amd64") return "x86-64";
  // Any second character is accepted, so i386 through i686 all match.
  if (machine.size() == 4 && machine[0] == 'i' && machine.substr(2) == "86") return "x86-32";
  if (machine == "aarch64" || machine == "arm64") return "ARM64";
  // This check comes after aarch64 and arm64, so only other arm names such as armv7l reach it.
  if (machine.substr(0, 3) == "arm") return "ARM";
  if (machine == "ia64") return "IA-64";
  return "Unknown";
}

// A field that does not start with a digit is 0 and consumes nothing, and only a dot is skipped
// between fields. So "5.15" gives 5, 15, 0, and "6.1-rc" gives 6, 1, 0.
void kernel_version(std::string_view release, std::int32_t (&version)[3]) {
  std::size_t at = 0;
  for (int k = 0; k < 3; ++k) {
    version[k] = 0;
    if (at >= release.size() || !digit(release[at])) continue;
    version[k] = number_at(release, at);
    if (at < release.size() && release[at] == '.') ++at;
  }
}

std::int32_t kernel_build(std::string_view uname_version) {
  // Only a leading # counts. "#42 SMP" gives 42, while "#SMP" gives 0 because no digits are read.
  if (uname_version.empty() || uname_version[0] != '#') return 0;
  std::size_t at = 1;
  return number_at(uname_version, at);
}

OsInfo os_info() {
  OsInfo info;
  std::string release = read_text("/etc/os-release");
  // The second path is read only when the first is missing, unreadable or empty.
  if (release.empty()) release = read_text("/usr/lib/os-release");
  info.name = distribution_name(release);
  utsname system{};
  if (uname(&system) == 0) {
    info.arch = arch_word(system.machine);
    kernel_version(system.release, info.version);
    info.build = kernel_build(system.version);
  } else {
    info.arch = "Unknown";
  }
  return info;
}

}  // namespace zel::platform
