// getcwd into a growing tracked buffer; chdir.
#include "platform/current_dir.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "runtime/tracked_heap.h"

namespace zel::platform {

char* get_current_dir(std::size_t& length) {
  length = 0;
  // Doubles from 256 bytes; after ERANGE at 16 MiB one more try at 32 MiB is made, then null is
  // answered.
  for (std::size_t size = 256;; size *= 2) {
    auto* buffer = static_cast<char*>(runtime::allocate(size));
    if (getcwd(buffer, size) != nullptr) {
      length = std::strlen(buffer);
      return buffer;
    }
    // errno is read before runtime::free so the check below sees getcwd's failure.
    const int failure = errno;
    runtime::free(buffer);
    if (failure != ERANGE || size > (std::size_t{1} << 24)) return nullptr;
  }
}

// A null path fails without calling chdir.
bool set_current_dir(const char* path) { return path != nullptr && chdir(path) == 0; }

}  // namespace zel::platform
