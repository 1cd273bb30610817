// HMAC = H((K ^ opad) || H((K ^ ipad) || data)), K the key zero-padded to the block size.
// The pads are hashed as separate runs before the data, so the data is never copied.
#include "services/hmac.h"

#include <array>

#include "services/checksum_methods.h"

namespace zel::hmac {
namespace {

constexpr std::uint8_t kInnerPad = 0x36;
constexpr std::uint8_t kOuterPad = 0x5C;

std::size_t block_size(int id) {
  return (id == checksum::kSha384 || id == checksum::kSha512) ? 128 : 64;
}

Bytes padded(ByteView key, std::size_t block, std::uint8_t pad) {
  Bytes out(block, pad);
  for (std::size_t i = 0; i < key.size(); ++i) out[i] = static_cast<std::uint8_t>(key[i] ^ pad);
  return out;
}

}  // namespace

crypto::Status calc(ByteView data, ByteView key, int id, Bytes& digest) {
  digest.clear();
  if (checksum::digest_size(id) == 0) return crypto::Status::unknown_method;
  const std::size_t block = block_size(id);
  Bytes hashed_key;
  if (key.size() > block) {
    const crypto::Status s = crypto::hash(key, id, hashed_key);
    if (s != crypto::Status::ok) return s;
    key = hashed_key;
  }
  const Bytes inner_pad = padded(key, block, kInnerPad);
  const Bytes outer_pad = padded(key, block, kOuterPad);
  Bytes inner;
  const std::array<ByteView, 2> inner_parts{ByteView(inner_pad), data};
  crypto::Status s = crypto::hash_concatenation(inner_parts, id, inner);
  if (s != crypto::Status::ok) return s;
  const std::array<ByteView, 2> outer_parts{ByteView(outer_pad), ByteView(inner)};
  return crypto::hash_concatenation(outer_parts, id, digest);
}

}  // namespace zel::hmac
