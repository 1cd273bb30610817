// The process's current directory (UTF-8 POSIX paths).
#pragma once
#include <cstddef>

namespace zel::platform {

// A new tracked-heap buffer holding the current directory, NUL-terminated, with its length in
// bytes (without the NUL) in `length`; the caller frees it with runtime::free. Null, length 0,
// when the directory cannot be named (it was removed, or is not reachable).
char* get_current_dir(std::size_t& length);
bool set_current_dir(const char* path);

}  // namespace zel::platform
