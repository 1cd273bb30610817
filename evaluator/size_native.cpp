// size?: the size in bytes of a file's content; none! for a directory, or a file that does not
// open for reading or cannot be measured. Nothing is raised.
#include "datatypes/constants.h"
#include "datatypes/file.h"
#include "evaluator/value_natives.h"
#include "runtime/stack.h"
#include "services/directories.h"

namespace zel::natives {

void size_q_star(bool, const i32*) {
  Cell* const args = stack::arguments();
  const std::optional<std::string> path = file::to_os_path(args);
  std::optional<std::int64_t> size;
  if (path && !simple_io::dir_q(*path)) size = simple_io::size_q(*path);
  if (size && *size >= 0 && *size <= INT32_MAX) {
    args[0] = Cell{TYPE_INTEGER, 0, static_cast<u32>(*size), 0};
  } else {
    args[0] = constants::none_value;
  }
  stack::keep();
}

}  // namespace zel::natives
