// to-local-file (the OS form of a path: file! values are already POSIX paths, so it is the same
// text, with the current directory in front for /full of a relative path) and browse (the
// target handed to the desktop's opener; its outcome is not reported).
#include <array>
#include <string>

#include "datatypes/constants.h"
#include "datatypes/file.h"
#include "datatypes/string.h"
#include "datatypes/string_utf8.h"
#include "evaluator/host_native_support.h"
#include "evaluator/host_natives.h"
#include "platform/browse.h"

namespace zel::natives {

using namespace host_natives;

void to_local_file_star(bool, const i32* refinements) {
  require(stack::argument(0), std::array<u32, 2>{TYPE_FILE, TYPE_STRING}, "path");
  const i32 room = string::length_from_head(stack::argument(0));
  Cell* out = string::make_at_unit(stack::alloc_slot(), room, 1);
  file::to_local(stack::argument(0), out, used(refinements, 0));
  stack::set_last(out);
}

void browse_star(bool, const i32*) {
  require(stack::argument(0), std::array<u32, 2>{TYPE_URL, TYPE_FILE}, "url");
  std::string target;
  if (type_of(stack::argument(0)) == TYPE_FILE) {
    Cell* local = string::make_at_unit(stack::alloc_slot(), 0, 1);
    file::to_local(stack::argument(0), local, false);
    target = string_utf8::of(local);
  } else {
    target = string_utf8::of(stack::argument(0));
  }
  platform::browse(target);
  stack::set_last(&constants::unset_value);
}

}  // namespace zel::natives
