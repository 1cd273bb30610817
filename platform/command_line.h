// The command line as one string, for `system/script/args`.
//
// Linux hands a program its arguments already split, so the line is rebuilt from them: the
// arguments joined by single spaces, each one that is empty or holds a blank, a tab or a double
// quote enclosed in double quotes. Splitting it again at blanks and tabs outside double quotes,
// and taking a pair of enclosing quotes off each piece, gives the arguments back (an argument
// that itself holds a double quote cannot be told apart after the split). Text that is not UTF-8
// is escaped as platform/os_names.h says.
#pragma once
#include <string>

namespace zel::platform {

// The line of the arguments in the process record (the program's own path first).
std::string command_line();

// The line of the given arguments.
std::string join_command_line(int count, const char* const* arguments);

}  // namespace zel::platform
