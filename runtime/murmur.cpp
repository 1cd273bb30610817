// MurmurHash3 x86-32 and the process seed.
#include "runtime/murmur.h"
#include "runtime/murmur_probe.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

namespace zel::hash {

namespace {

// The two block multipliers of MurmurHash3 x86-32: scramble multiplies by kC1, rotates left by 15,
// then multiplies by kC2.
constexpr u32 kC1 = 0xCC9E2D51u;
constexpr u32 kC2 = 0x1B873593u;

// Read by seed(), by murmur3 and by the default Murmur3Blocks constructor. init_seed overwrites it
// only after a full 4-byte read, and probe::set_seed overwrites it for tests.
u32 seed_value = 0;

// Callers pass only 13 or 15. r must stay within 1..31, because a shift by 32 is undefined for
// u32.
u32 rotl(u32 x, int r) { return (x << r) | (x >> (32 - r)); }

u32 scramble(u32 k) {
  k *= kC1;
  k = rotl(k, 15);
  return k * kC2;
}

}  // namespace

void init_seed() {
  u32 s = 0;
  ssize_t got = -1;
  // Retries only when a signal interrupted the call. Any other error or a short read leaves the
  // seed as it was.
  do {
    got = getrandom(&s, sizeof s, 0);
  } while (got < 0 && errno == EINTR);
  // Without a random source the hashes stay correct, only predictable: keep the fixed seed.
  if (got == static_cast<ssize_t>(sizeof s)) seed_value = s;
}

void probe::set_seed(u32 s) { seed_value = s; }
u32 seed() { return seed_value; }

void Murmur3Blocks::add(u32 block) {
  h_ ^= scramble(block);
  h_ = rotl(h_, 13);
  h_ = h_ * 5 + 0xE6546B64u;
}

// The tail is scrambled and xored in without the rotate-and-multiply round of add.
void Murmur3Blocks::add_tail(u32 bytes) { h_ ^= scramble(bytes); }

u32 murmur3_seeded(const void* bytes, u32 length, u32 s) {
  const u8* p = static_cast<const u8*>(bytes);
  Murmur3Blocks blocks(s);
  // For length 7, whole is 1: bytes 0..3 form one block, copied by memcpy so unaligned input is
  // fine. The tail is 3 bytes, so k becomes rest[2]<<16 ^ rest[1]<<8 ^ rest[0].
  const u32 whole = length / 4;
  for (u32 i = 0; i < whole; ++i) {
    u32 k;
    std::memcpy(&k, p + 4 * i, 4);
    blocks.add(k);
  }
  const u8* rest = p + 4 * whole;
  u32 k = 0;
  switch (length & 3) {
    case 3: k ^= static_cast<u32>(rest[2]) << 16; [[fallthrough]];
    case 2: k ^= static_cast<u32>(rest[1]) << 8; [[fallthrough]];
    case 1: k ^= rest[0]; break;
    default: break;
  }
  // A length that is a multiple of 4 has no tail block. finish still xors in the byte length.
  if (length & 3) blocks.add_tail(k);
  return blocks.finish(length);
}

u32 murmur3(const void* bytes, u32 length) { return murmur3_seeded(bytes, length, seed_value); }

}  // namespace zel::hash
