// The digest library (libcrypto), loaded when the first digest is taken rather than at
// start-up: it is the largest library the program uses and binding its symbols cost start-up
// several thousand relocations. The entry points are looked up once; a process without the
// library gets nullptr and takes no digests.
#pragma once
#include <openssl/evp.h>

namespace zel::platform {

// The library's entry points this program uses, all non-null once loaded.
struct CryptoLibrary {
  decltype(&EVP_MD_fetch) md_fetch;
  decltype(&EVP_MD_CTX_new) md_ctx_new;
  decltype(&EVP_MD_CTX_free) md_ctx_free;
  decltype(&EVP_DigestInit_ex) digest_init;
  decltype(&EVP_DigestUpdate) digest_update;
  decltype(&EVP_DigestFinal_ex) digest_final;
};

// The loaded library, or nullptr when it is missing or lacks an entry point. Loads on the
// first call only; safe from any thread.
const CryptoLibrary* crypto_library();

}  // namespace zel::platform
