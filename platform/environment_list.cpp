// Walks `environ`.
#include "platform/environment_list.h"

#include <string_view>

#include "platform/os_names.h"

extern char** environ;

namespace zel::platform {

std::vector<std::pair<std::string, std::string>> environment() {
  std::vector<std::pair<std::string, std::string>> entries;
  // A null environ yields an empty list.
  if (environ == nullptr) return entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    // The search starts at index 1, so =A=1 gives name =A and value 1; an empty entry gives an
    // empty name and value.
    const std::size_t separator = text.empty() ? std::string_view::npos : text.find('=', 1);
    const std::string_view name = text.substr(0, separator);
    const std::string_view value =
        separator == std::string_view::npos ? std::string_view() : text.substr(separator + 1);
    // Both name and value pass through name_from_os.
    entries.emplace_back(name_from_os(name), name_from_os(value));
  }
  return entries;
}

}  // namespace zel::platform
