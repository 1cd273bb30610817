// The whole process environment as name and value pairs, for `list-env`.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace zel::platform {

// Every entry in the order the environment holds them. The separator is the first "=" that is
// not the entry's first character, so a name may begin with "="; an entry without a separator
// is a name with an empty value. Text that is not UTF-8 is escaped as platform/os_names.h says.
std::vector<std::pair<std::string, std::string>> environment();

}  // namespace zel::platform
