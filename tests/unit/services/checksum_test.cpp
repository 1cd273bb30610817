/*
 * Tests CRC-32, Adler-32 and the Internet checksum against known values and, for the first two,
 * against zlib over many lengths. It also checks how method words map to ids and digest sizes.
 * Last come checksum::hmac and hash_unsupported, which report through a line-printing callback.
 */
#include <zlib.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec_test_data.h"
#include "services/adler32.h"
#include "services/checksum_methods.h"
#include "services/crc32.h"
#include "services/internet_checksum.h"

namespace zel {
namespace {

using test_data::from_hex;
using test_data::from_text;

TEST(Checksums, StandardVectors) {
  EXPECT_EQ(crc32::calc({}), 0u);
  EXPECT_EQ(crc32::calc(from_text("123456789")), 0xCBF43926u);
  EXPECT_EQ(crc32::calc(from_text("The quick brown fox jumps over the lazy dog")), 0x414FA339u);
  EXPECT_EQ(adler32::calc({}), 1u);
  EXPECT_EQ(adler32::calc(from_text("Wikipedia")), 0x11E60398u);
  EXPECT_EQ(checksum::tcp({}), 0xFFFFu);
  // Worked: 0x0001 + 0xF203 + 0xF4F5 + 0xF6F7 = 0x2DDF0; folding the carry gives 0xDDF2, whose
  // complement is 0x220D.
  EXPECT_EQ(checksum::tcp(from_hex("00 01 F2 03 F4 F5 F6 F7")), 0x220Du);
  // Without the last byte, 0xF6 counts as 0xF600: the sum folds to 0xDCFB and complements to
  // 0x2304.
  EXPECT_EQ(checksum::tcp(from_hex("00 01 F2 03 F4 F5 F6")), 0x2304u) << "odd byte is the high half";
  EXPECT_EQ(checksum::tcp(from_hex("FF FF FF FF")), 0x0000u) << "end-around carry folds in";
}

TEST(Checksums, MatchZlibAcrossBlockBoundaries) {
  // Adler-32 reduces its sums once per 3854 bytes; lengths around that and all-0xFF bytes (the
  // largest sums) check that no block overflows or is reduced at the wrong place.
  for (std::size_t n : {1u, 15u, 16u, 17u, 3853u, 3854u, 3855u, 7708u, 7709u, 100000u}) {
    // Each length gets random bytes seeded by the length, and then a run of 0xFF bytes.
    for (const Bytes& data : {test_data::random_bytes(n, static_cast<std::uint32_t>(n)), Bytes(n, 0xFF)}) {
      const auto len = static_cast<uInt>(data.size());
      // zlib's adler32 with a null buffer returns the initial value, so both sides start from the
      // same state.
      EXPECT_EQ(adler32::calc(data), ::adler32(::adler32(0, nullptr, 0), data.data(), len)) << n;
      EXPECT_EQ(crc32::calc(data), ::crc32(0, data.data(), len)) << n;
    }
  }
}

TEST(ChecksumMethods, WordsIdsAndDigestSizes) {
  struct Case {
    const char* word;
    int id;
    int size;
  };
  const std::vector<Case> cases{{"tcp", 0, 0},     {"crc32", 1, 0},   {"md5", 2, 16},
                                {"sha1", 3, 20},   {"sha256", 4, 32}, {"sha384", 5, 48},
                                {"SHA512", 6, 64}, {"adler32", -1, 0}, {"hash", -1, 0}};
  for (const Case& c : cases) {
    // Every listed word is a method, including uppercase SHA512, and adler32 and hash, which map
    // to id -1 and digest size 0.
    EXPECT_TRUE(checksum::method_q(c.word)) << c.word;
    EXPECT_EQ(checksum::method_id(c.word), c.id) << c.word;
    EXPECT_EQ(checksum::digest_size(c.id), c.size) << c.word;
  }
  // Prefixes, near misses, the empty word and an extended name are all rejected.
  for (const char* w : {"sha", "md4", "crc", "", "sha2566"}) EXPECT_FALSE(checksum::method_q(w)) << w;
  EXPECT_EQ(checksum::digest_size(7), 0);
}

// Collects the lines given to the printing callback; the test clears it before use.
std::vector<std::string> printed;
void record_line(std::string_view line) { printed.emplace_back(line); }

TEST(ChecksumMethods, HmacOfAChecksumMethodPrintsAndGivesNothing) {
  printed.clear();
  Bytes digest{1, 2, 3};
  // A checksum method has no HMAC: the call still returns ok, but it empties digest and prints one
  // line.
  EXPECT_EQ(checksum::hmac(from_text("data"), from_text("key"), "crc32", record_line, digest),
            crypto::Status::ok);
  EXPECT_TRUE(digest.empty());
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0], "The selected algorithm doesn't support HMAC calculation");
  EXPECT_EQ(checksum::hmac(from_text("data"), from_text("key"), "rot13", record_line, digest),
            crypto::Status::unknown_method);
  // A digest method fills in 20 bytes for sha1 without printing anything.
  EXPECT_EQ(checksum::hmac(from_text("data"), from_text("key"), "sha1", record_line, digest),
            crypto::Status::ok);
  EXPECT_EQ(digest.size(), 20u);
  EXPECT_EQ(printed.size(), 1u);

  EXPECT_EQ(checksum::hash_unsupported(from_text("data"), 10, record_line), 0);
  ASSERT_EQ(printed.size(), 2u);
  EXPECT_EQ(printed[1], "** /hash support not yet implemented; algorithm TBD.");
}

}  // namespace
}  // namespace zel
