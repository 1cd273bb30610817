/*
 * Checks the seeded 32-bit MurmurHash3 against known key, seed and hash triples and against the
 * reference verification value. Then it checks that the process-seeded hash, the block-at-a-time
 * hasher and the integer finaliser all agree with the seeded function.
 */
#include "runtime/murmur.h"
#include "runtime/murmur_probe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace zel {
namespace {

TEST(Murmur3, PublishedVectors) {
  // Keys of 0 to 3 bytes exercise only the tail path; keys with NUL bytes are built with an
  // explicit length so their zeros are hashed.
  struct Case { std::string key; u32 seed, hash; } cases[] = {
      {"", 0, 0},
      {"", 1, 0x514E28B7},
      {"", 0xFFFFFFFF, 0x81F16F39},
      {std::string("\0\0\0\0", 4), 0, 0x2362F9DE},
      {std::string("\0\0\0", 3), 0, 0x85F0B427},
      {std::string("\0\0", 2), 0, 0x30F4C306},
      {std::string("\0", 1), 0, 0x514E28B7},
      {"\xFF\xFF\xFF\xFF", 0, 0x76293B50},
      {"!Ce\x87", 0, 0xF55B516B},
      {"!Ce\x87", 0x5082EDEE, 0x2362F9DE},
      {"!Ce", 0, 0x7E4A8634},
      {"!C", 0, 0xA0F7B07A},
      {"!", 0, 0x72661CF4},
      {"a", 0x9747B28C, 0x7FA09EA6},
      {"ab", 0x9747B28C, 0x74875592},
      {"abc", 0x9747B28C, 0xC84A62DD},
      {"abcd", 0x9747B28C, 0xF0478627},
      {"aaaa", 0x9747B28C, 0x5A97808A},
      {"Hello, world!", 0x9747B28C, 0x24884CBA},
      {"The quick brown fox jumps over the lazy dog", 0x9747B28C, 0x2FA826CD},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hash::murmur3_seeded(c.key.data(), static_cast<u32>(c.key.size()), c.seed), c.hash)
        << '"' << c.key << "\" seed " << c.seed;
  }
}

// The verification value of the reference test suite: keys 0, 0 1, 0 1 2 ... hashed with seed
// 256 - length, the 256 hashes hashed again with seed 0.
TEST(Murmur3, ReferenceVerificationValue) {
  u8 key[256];
  u8 hashes[256 * 4];
  for (u32 i = 0; i < 256; ++i) {
    key[i] = static_cast<u8>(i);
    const u32 h = hash::murmur3_seeded(key, i, 256 - i);
    // Each hash is copied in memory byte order, four bytes per key, filling 1024 bytes.
    std::memcpy(hashes + 4 * i, &h, 4);
  }
  EXPECT_EQ(hash::murmur3_seeded(hashes, sizeof hashes, 0), 0xB0F57EE3u);
}

TEST(Murmur3, ProcessSeedAndIncrementalBlocks) {
  const std::string text = "symbol-table";
  // Setting the process seed to 1234 makes the unseeded hash equal the seeded one.
  hash::probe::set_seed(1234);
  EXPECT_EQ(hash::murmur3(text.data(), 12), hash::murmur3_seeded(text.data(), 12, 1234));
  hash::Murmur3Blocks blocks;
  // Twelve bytes are three whole blocks with no tail, so finish with the total length matches the
  // one-shot hash.
  for (int i = 0; i < 12; i += 4) {
    u32 block;
    std::memcpy(&block, text.data() + i, 4);
    blocks.add(block);
  }
  EXPECT_EQ(blocks.finish(12), hash::murmur3(text.data(), 12));
  // The finaliser alone is the hash of no bytes with the value as seed.
  EXPECT_EQ(hash::mix_int(1), 0x514E28B7u);
  // Zero hashes to zero, matching the empty key with seed 0 in the vector table.
  EXPECT_EQ(hash::mix_int(0), 0u);
}

}  // namespace
}  // namespace zel
