// Opening optional host libraries and looking their entry points up (see shared_library.h).
#include "platform/shared_library.h"

#include <dlfcn.h>

#include <cstdlib>
#include <string_view>

namespace zel::platform {
namespace {

// Whether ZEL_REFUSED_LIBRARIES names the soname.
bool refused(std::string_view soname) {
  // Read on every call, so a change to the environment before a load takes effect. Example:
  // "libfoo.so.1:libbar.so" refuses exactly those two names; a match must be the whole entry, not
  // a prefix.
  const char* list = std::getenv("ZEL_REFUSED_LIBRARIES");
  if (list == nullptr) return false;
  for (std::string_view rest = list; !rest.empty();) {
    const std::size_t colon = rest.find(':');
    if (rest.substr(0, colon) == soname) return true;
    // Without a colon, the last entry is consumed whole and the loop ends.
    rest.remove_prefix(colon == std::string_view::npos ? rest.size() : colon + 1);
  }
  return false;
}

}  // namespace

void* open_library(std::initializer_list<const char*> sonames) {
  for (const char* soname : sonames) {
    if (refused(soname)) continue;
    // RTLD_NOW makes a library with unresolved symbols fail here rather than at its first call.
    if (void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL)) return handle;
  }
  return nullptr;
}

void close_library(void* handle) { dlclose(handle); }

bool bind_entry(void* handle, const char* name, void** slot) {
  *slot = dlsym(handle, name);
  return *slot != nullptr;
}

}  // namespace zel::platform
