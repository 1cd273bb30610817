// Opening optional host libraries and looking their entry points up (see shared_library.h).
#include "platform/shared_library.h"

#include <dlfcn.h>

namespace zel::platform {

void* open_library(std::initializer_list<const char*> sonames) {
  for (const char* soname : sonames) {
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
