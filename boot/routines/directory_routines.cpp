// The directory routines: the process's current directory (read and moved), making one folder,
// and the existence test of a path. Paths are the language's POSIX names; the file! datatype
// turns them into the bytes the system takes.
#include <optional>
#include <string>

#include "boot/routines/routine_tables.h"
#include "datatypes/constants.h"
#include "datatypes/file.h"
#include "datatypes/string_utf8.h"
#include "platform/current_dir.h"
#include "platform/file_io.h"
#include "runtime/fire.h"
#include "runtime/stack.h"

namespace zel::routines {

namespace {

void get_current_dir() { stack::set_last(file::get_current_dir()); }

void set_current_dir() {
  Cell* path = stack::arguments();
  const std::optional<std::string> os = file::to_os_path(path);
  if (!os || os->empty() || !platform::set_current_dir(os->c_str())) {
    fire(ErrorCategory::access, access_error::cannot_open, path);
  }
  stack::set_last(&constants::unset_value);
}

void create_dir() {
  Cell* path = stack::arguments();
  if (!simple_io::make_dir(string_utf8::of(path)))
    fire(ErrorCategory::access, access_error::no_create, path);
  stack::set_last(&constants::unset_value);
}

void exists_q() {
  Cell* path = stack::arguments();
  const bool found = simple_io::file_exists_q(string_utf8::of(path));
  const Cell answer{TYPE_LOGIC, found ? 1u : 0u, 0, 0};
  stack::set_last(&answer);
}

constexpr Entry kDirectory[] = {
    {"get-current-dir", &get_current_dir},
    {"set-current-dir", &set_current_dir},
    {"create-dir", &create_dir},
    {"exists?", &exists_q},
};

}  // namespace

std::span<const Entry> directory_table() { return kDirectory; }

}  // namespace zel::routines
