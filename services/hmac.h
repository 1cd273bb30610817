// HMAC (RFC 2104) over the digests of method ids 2-6: block size 128 bytes for SHA-384 and
// SHA-512, 64 otherwise; a key longer than the block is replaced by its digest.
#pragma once
#include "services/bytes.h"
#include "services/crypto.h"

namespace zel::hmac {

// The HMAC of the data under the key into `digest` (resized to the digest size).
crypto::Status calc(ByteView data, ByteView key, int id, Bytes& digest);

}  // namespace zel::hmac
