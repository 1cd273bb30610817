// Loading the HTTP library on first use (see curl_library.h). The handle is never closed: the
// library keeps global state for the life of the process once initialised.
#include "platform/curl_library.h"

#include <dlfcn.h>

#include <mutex>

#include "platform/shared_library.h"

namespace zel::platform {
namespace {

// The sonames tried in order: the unversioned development link, then the runtime library.
constexpr const char* kSonames[] = {"libcurl.so.4", "libcurl.so"};

bool bind_all(void* handle, CurlLibrary& lib) {
  return bind_entry(handle, "curl_global_init", lib.global_init) &&
         bind_entry(handle, "curl_easy_init", lib.easy_init) &&
         bind_entry(handle, "curl_easy_cleanup", lib.easy_cleanup) &&
         bind_entry(handle, "curl_easy_setopt", lib.easy_setopt) &&
         bind_entry(handle, "curl_easy_perform", lib.easy_perform) &&
         bind_entry(handle, "curl_easy_getinfo", lib.easy_getinfo) &&
         bind_entry(handle, "curl_slist_append", lib.slist_append) &&
         bind_entry(handle, "curl_slist_free_all", lib.slist_free_all) &&
         bind_entry(handle, "curl_easy_strerror", lib.easy_strerror);
}

const CurlLibrary* load() {
  static CurlLibrary lib{};
  for (const char* soname : kSonames) {
    void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) continue;
    if (bind_all(handle, lib) && lib.global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK) return &lib;
    dlclose(handle);
  }
  return nullptr;
}

}  // namespace

const CurlLibrary* curl_library() {
  static std::once_flag once;
  static const CurlLibrary* loaded = nullptr;
  std::call_once(once, [] { loaded = load(); });
  return loaded;
}

}  // namespace zel::platform
