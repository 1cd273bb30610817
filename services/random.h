// The process-wide pseudo-random generator behind every `random` action: a Mersenne-Twister of
// 624 words whose right shifts are arithmetic, so each output is a 31-bit non-negative number
// and the sequence from a seed is reproducible; and the secure draw from the kernel.
//
// Single-threaded use only: the state is shared without a lock. Before `init` or `seed` runs
// the state is all zero.
#pragma once
#include <cstdint>
#include <optional>

namespace zel::random {

inline constexpr std::uint32_t kStartSeed = 19650218;

// Seeds the generator with the start-up seed.
void init();

// Restarts the generator from the seed; the next outputs temper the seeded words themselves.
void seed(std::uint32_t s);

// The next output, 0 to 2147483647.
std::int32_t next();

// Four kernel random bytes with bit 31 cleared; nullopt when the kernel gives none.
std::optional<std::int32_t> secure_next();

// A uniform integer: 1 to n for n > 0, -1 down to n for n < 0, 0 for n = 0 (no draw). Draws
// from the secure source when `secure`; nullopt only when that source fails.
std::optional<std::int32_t> int_(bool secure, std::int32_t n);

}  // namespace zel::random
