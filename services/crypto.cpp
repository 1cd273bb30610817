// libcrypto digests through the EVP interface, with the library loaded and the algorithms
// fetched on the first digest and kept for the life of the process, and kernel random bytes
// through getrandom.
#include "services/crypto.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <memory>

#include "platform/crypto_library.h"
#include "services/checksum_methods.h"

namespace zel::crypto {
namespace {

// Algorithm names by method id - 2 (md5 sha1 sha256 sha384 sha512).
constexpr std::array<const char*, 5> kAlgorithmNames{"MD5", "SHA1", "SHA256", "SHA384", "SHA512"};

// Lives as a function-local static in algorithms() and is shared by every digest call. md holds
// the fetched algorithms in kAlgorithmNames order, indexed by id - 2.
struct Algorithms {
  std::array<EVP_MD*, 5> md{};
  bool ready = false;
};

Algorithms& algorithms() {
  static Algorithms a;
  return a;
}

using platform::crypto_library;

struct ContextFree {
  void operator()(EVP_MD_CTX* c) const { crypto_library()->md_ctx_free(c); }
};

}  // namespace

// Algorithms fetched before a failure stay in md, so a later call fetches only the ones still
// missing. ready is set only once all five are present.
bool init() {
  Algorithms& a = algorithms();
  if (a.ready) return true;
  const platform::CryptoLibrary* lib = crypto_library();
  if (lib == nullptr) return false;
  for (std::size_t i = 0; i < a.md.size(); ++i) {
    if (!a.md[i]) a.md[i] = lib->md_fetch(nullptr, kAlgorithmNames[i], nullptr);
    if (!a.md[i]) return false;
  }
  a.ready = true;
  return true;
}

Status hash_concatenation(std::span<const ByteView> parts, int id, Bytes& digest) {
  digest.clear();
  // Checking the id first keeps id - kMd5 within 0 to 4; for example, sha256 (id 4) uses md[2].
  const int size = checksum::digest_size(id);
  if (size == 0) return Status::unknown_method;
  if (!init()) return Status::failed;
  const platform::CryptoLibrary& lib = *crypto_library();
  const EVP_MD* md = algorithms().md[static_cast<std::size_t>(id - checksum::kMd5)];
  // ContextFree hands the context back to the library on every return path below.
  std::unique_ptr<EVP_MD_CTX, ContextFree> ctx(lib.md_ctx_new());
  if (!ctx || lib.digest_init(ctx.get(), md, nullptr) != 1) return Status::failed;
  for (ByteView part : parts)
    if (lib.digest_update(ctx.get(), part.data(), part.size()) != 1) return Status::failed;
  // The buffer starts at the library's maximum digest size. A written count other than
  // digest_size(id) is treated as a failure.
  Bytes out(EVP_MAX_MD_SIZE);
  unsigned int written = 0;
  if (lib.digest_final(ctx.get(), out.data(), &written) != 1) return Status::failed;
  if (written != static_cast<unsigned int>(size)) return Status::failed;
  out.resize(written);
  digest = std::move(out);
  return Status::ok;
}

Status hash(ByteView bytes, int id, Bytes& digest) {
  const std::array<ByteView, 1> parts{bytes};
  return hash_concatenation(parts, id, digest);
}

bool random_bytes(std::span<std::uint8_t> buffer) {
  while (!buffer.empty()) {
    // getrandom may fill less than asked, so the loop advances past what it wrote. EINTR is
    // retried; any other error gives false.
    const ssize_t n = getrandom(buffer.data(), buffer.size(), 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    buffer = buffer.subspan(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace zel::crypto
