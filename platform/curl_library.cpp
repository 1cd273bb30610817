// Loading the HTTP library on first use (see curl_library.h). The handle is never closed: the
// library keeps global state for the life of the process once initialised.
#include "platform/curl_library.h"

#include "platform/shared_library.h"

namespace zel::platform {
namespace {

// The entry points, and the library's global initialisation, which must succeed before use.
bool bind_all(void* handle, CurlLibrary& lib) {
  return bind_entry(handle, "curl_global_init", lib.global_init) &&
         bind_entry(handle, "curl_easy_init", lib.easy_init) &&
         bind_entry(handle, "curl_easy_cleanup", lib.easy_cleanup) &&
         bind_entry(handle, "curl_easy_setopt", lib.easy_setopt) &&
         bind_entry(handle, "curl_easy_perform", lib.easy_perform) &&
         bind_entry(handle, "curl_easy_getinfo", lib.easy_getinfo) &&
         bind_entry(handle, "curl_slist_append", lib.slist_append) &&
         bind_entry(handle, "curl_slist_free_all", lib.slist_free_all) &&
         bind_entry(handle, "curl_easy_strerror", lib.easy_strerror) &&
         lib.global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
}

}  // namespace

const CurlLibrary* curl_library() {
  static LazyLibrary<CurlLibrary> library;
  // The runtime library, then the unversioned development link.
  return library.get({"libcurl.so.4", "libcurl.so"}, bind_all);
}

}  // namespace zel::platform
