// MurmurHash3 x86-32, the one hash function of the runtime's hashtables, and its finaliser used
// alone to mix 32-bit integers (symbol ids, node addresses).
//
// The seed is drawn once per process from the OS random source (`init_seed`) and stays fixed for
// the run; hashes are never stored outside the process, so they may differ from run to run.
// Tests fix the seed (runtime/murmur_probe.h).
#pragma once
#include "runtime/arena.h"

namespace zel::hash {

// Draws the seed from the OS random source. Called once at start-up.
void init_seed();
u32 seed();

// The finaliser alone.
inline u32 mix_int(u32 h) {
  h ^= h >> 16;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  h *= 0xC2B2AE35u;
  h ^= h >> 16;
  return h;
}

// MurmurHash3 x86-32 of `length` bytes with the process seed.
u32 murmur3(const void* bytes, u32 length);
// The same with an explicit seed (the published verification vectors use their own seeds).
u32 murmur3_seeded(const void* bytes, u32 length, u32 seed);

// Incremental form over whole 32-bit blocks, for keys that are not laid out as bytes (the
// codepoints of a string, one block each). `finish` mixes in the byte length as MurmurHash3
// does, so feeding the blocks of a byte string gives `murmur3` of it.
class Murmur3Blocks {
 public:
  Murmur3Blocks() : h_(seed()) {}
  explicit Murmur3Blocks(u32 seed_value) : h_(seed_value) {}
  void add(u32 block);
  // The last 1 to 3 bytes of a byte string, little-endian in one word.
  void add_tail(u32 bytes);
  u32 finish(u32 length) const { return mix_int(h_ ^ length); }

 private:
  u32 h_;
};

}  // namespace zel::hash
