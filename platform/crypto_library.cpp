// Loading the digest library on first use (see crypto_library.h).
#include "platform/crypto_library.h"

#include <openssl/opensslv.h>

#include "platform/shared_library.h"

namespace zel::platform {
namespace {

// The major version the headers describe: the entry points' types come from them.
static_assert(OPENSSL_VERSION_MAJOR == 3, "the soname below names the headers' library");

bool bind_all(void* handle, CryptoLibrary& lib) {
  return bind_entry(handle, "EVP_MD_fetch", lib.md_fetch) &&
         bind_entry(handle, "EVP_MD_CTX_new", lib.md_ctx_new) &&
         bind_entry(handle, "EVP_MD_CTX_free", lib.md_ctx_free) &&
         bind_entry(handle, "EVP_DigestInit_ex", lib.digest_init) &&
         bind_entry(handle, "EVP_DigestUpdate", lib.digest_update) &&
         bind_entry(handle, "EVP_DigestFinal_ex", lib.digest_final);
}

}  // namespace

const CryptoLibrary* crypto_library() {
  static LazyLibrary<CryptoLibrary> library;
  return library.get({"libcrypto.so.3"}, bind_all);
}

}  // namespace zel::platform
