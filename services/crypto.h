// Digests and secure random bytes from the host: MD5, SHA-1, SHA-256, SHA-384 and SHA-512 by
// method id through libcrypto (loaded on the first digest), random bytes from the kernel.
// Every library result is checked; a failure (the library among them) is reported to the
// caller, never passed on as a digest of garbage.
#pragma once
#include "services/bytes.h"

namespace zel::crypto {

enum class Status {
  ok,
  unknown_method,  // the id (or word) names no digest
  failed,          // the host library or the kernel failed
};

// Fetches the five digest algorithms once for the process; false when any is unavailable.
// The digest operations call it on their first use, so start-up pays nothing for the library's
// provider set-up.
bool init();

// The digest of the bytes for method id 2-6 into `digest` (resized to the digest size).
Status hash(ByteView bytes, int id, Bytes& digest);

// The digest of several byte runs taken one after the other, as if concatenated.
Status hash_concatenation(std::span<const ByteView> parts, int id, Bytes& digest);

// Fills the buffer with unpredictable bytes from the kernel; false when it cannot.
bool random_bytes(std::span<std::uint8_t> buffer);

}  // namespace zel::crypto
