// The HTTP library, loaded when the first request is made rather than at start-up: it pulls in
// some thirty shared objects (TLS, name resolution, compression) that only HTTP needs. The
// entry points are looked up once; a process without the library gets nullptr and makes no
// requests.
#pragma once
#include <curl/curl.h>

namespace zel::platform {

// The library's entry points this program uses, all non-null once loaded.
struct CurlLibrary {
  CURLcode (*global_init)(long flags);
  CURL* (*easy_init)();
  void (*easy_cleanup)(CURL* easy);
  CURLcode (*easy_setopt)(CURL* easy, CURLoption option, ...);
  CURLcode (*easy_perform)(CURL* easy);
  CURLcode (*easy_getinfo)(CURL* easy, CURLINFO info, ...);
  curl_slist* (*slist_append)(curl_slist* list, const char* line);
  void (*slist_free_all)(curl_slist* list);
  const char* (*easy_strerror)(CURLcode code);
};

// The loaded and globally initialised library, or nullptr when it is missing, lacks an entry
// point or fails to initialise. Loads on the first call only; safe from any thread.
const CurlLibrary* curl_library();

}  // namespace zel::platform
