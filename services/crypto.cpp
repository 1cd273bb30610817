// libcrypto digests through the EVP interface, with the algorithms fetched once and kept for
// the life of the process, and kernel random bytes through getrandom.
#include "services/crypto.h"

#include <openssl/evp.h>
#include <sys/random.h>

#include <array>
#include <cerrno>
#include <memory>

#include "services/checksum_methods.h"

namespace zel::crypto {
namespace {

// Algorithm names by method id - 2 (md5 sha1 sha256 sha384 sha512).
constexpr std::array<const char*, 5> kAlgorithmNames{"MD5", "SHA1", "SHA256", "SHA384", "SHA512"};

struct Algorithms {
  std::array<EVP_MD*, 5> md{};
  bool ready = false;
};

Algorithms& algorithms() {
  static Algorithms a;
  return a;
}

struct ContextFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

}  // namespace

bool init() {
  Algorithms& a = algorithms();
  if (a.ready) return true;
  for (std::size_t i = 0; i < a.md.size(); ++i) {
    if (!a.md[i]) a.md[i] = EVP_MD_fetch(nullptr, kAlgorithmNames[i], nullptr);
    if (!a.md[i]) return false;
  }
  a.ready = true;
  return true;
}

Status hash_concatenation(std::span<const ByteView> parts, int id, Bytes& digest) {
  digest.clear();
  const int size = checksum::digest_size(id);
  if (size == 0) return Status::unknown_method;
  if (!init()) return Status::failed;
  const EVP_MD* md = algorithms().md[static_cast<std::size_t>(id - checksum::kMd5)];
  std::unique_ptr<EVP_MD_CTX, ContextFree> ctx(EVP_MD_CTX_new());
  if (!ctx || EVP_DigestInit_ex(ctx.get(), md, nullptr) != 1) return Status::failed;
  for (ByteView part : parts)
    if (EVP_DigestUpdate(ctx.get(), part.data(), part.size()) != 1) return Status::failed;
  Bytes out(EVP_MAX_MD_SIZE);
  unsigned int written = 0;
  if (EVP_DigestFinal_ex(ctx.get(), out.data(), &written) != 1) return Status::failed;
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
