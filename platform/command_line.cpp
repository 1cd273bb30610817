// Rebuilds the command line from the process record's arguments.
#include "platform/command_line.h"

#include <string_view>

#include "platform/os_names.h"
#include "runtime/process_record.h"

namespace zel::platform {

std::string join_command_line(int count, const char* const* arguments) {
  std::string line;
  // The loop stops after count arguments or at the first null entry, whichever comes first; a null
  // list gives an empty line.
  for (int i = 0; i < count && arguments != nullptr && arguments[i] != nullptr; ++i) {
    const std::string_view arg(arguments[i]);
    if (i > 0) line.push_back(' ');
    // The test looks at the raw bytes before name_from_os escapes them: ab c becomes "ab c" and an
    // empty argument becomes "".
    const bool quote = arg.empty() || arg.find_first_of(" \t\"") != std::string_view::npos;
    if (quote) line.push_back('"');
    line += name_from_os(arg);
    if (quote) line.push_back('"');
  }
  return line;
}

std::string command_line() {
  return join_command_line(runtime::process.argument_count, runtime::process.argument_list);
}

}  // namespace zel::platform
