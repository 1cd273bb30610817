// The download cache's two writes that need the host: its folders made for the owner alone, and
// a copy stored whole (see platform/private_files.h). The cache functions themselves are Zel.
#include <optional>
#include <string>

#include "boot/routines/routine_tables.h"
#include "datatypes/constants.h"
#include "datatypes/file.h"
#include "datatypes/io_values.h"
#include "platform/private_files.h"
#include "runtime/fire.h"
#include "runtime/stack.h"

namespace zel::routines {

namespace {

Cell* arg(i32 i) { return stack::arguments() + i; }

void make_private_dir() {
  Cell* path = arg(0);
  const std::optional<std::string> os = file::to_os_path(path);
  if (!os || !platform::make_private_dirs(*os))
    fire(ErrorCategory::access, access_error::no_create, path);
  stack::set_last(&constants::unset_value);
}

void write_private() {
  const std::optional<std::string> os = file::to_os_path(arg(0));
  const bool done = os && platform::write_private_file(*os, io_values::bytes_of(arg(1)));
  stack::set_last(done ? &constants::true_value : &constants::false_value);
}

constexpr Entry kThruCache[] = {
    {"make-private-dir", &make_private_dir},
    {"write-private", &write_private},
};

}  // namespace

std::span<const Entry> thru_cache_table() { return kThruCache; }

}  // namespace zel::routines
