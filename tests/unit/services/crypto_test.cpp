/*
 * Tests crypto::hash and hmac::calc for MD5, SHA-1 and the SHA-2 methods, chosen by checksum
 * method ids. They are checked against fixed digests and against libcrypto's own HMAC over key
 * lengths around each block size. crypto::random_bytes is tested as well. The helpers digest_of
 * and hmac_of record a failure when the status isn't ok and return whatever digest was written.
 */
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec_test_data.h"
#include "services/checksum_methods.h"
#include "services/crypto.h"
#include "services/hmac.h"

namespace zel {
namespace {

using test_data::from_hex;
using test_data::from_text;

Bytes digest_of(ByteView data, int id) {
  Bytes d;
  EXPECT_EQ(crypto::hash(data, id, d), crypto::Status::ok);
  return d;
}

Bytes hmac_of(ByteView data, ByteView key, int id) {
  Bytes d;
  EXPECT_EQ(hmac::calc(data, key, id, d), crypto::Status::ok);
  return d;
}

TEST(Digests, StandardVectors) {
  struct Case {
    const char* text;
    int id;
    const char* hex;
  };
  // Expected values are hex, turned into bytes by from_hex; the empty inputs check that no data
  // still gives a full-length digest.
  const std::vector<Case> cases{
      {"", checksum::kMd5, "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", checksum::kMd5, "900150983cd24fb0d6963f7d28e17f72"},
      {"abc", checksum::kSha1, "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"abc", checksum::kSha256,
       "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abc", checksum::kSha384,
       "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed"
       "8086072ba1e7cc2358baeca134c825a7"},
      {"abc", checksum::kSha512,
       "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
       "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
      {"", checksum::kSha256, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
  };
  for (const Case& c : cases) EXPECT_EQ(digest_of(from_text(c.text), c.id), from_hex(c.hex)) << c.text;
}

TEST(Digests, UnknownIdIsRefused) {
  // d starts with one byte so the test can see that a refused hash clears it.
  Bytes d{9};
  // 0 and 1 are the tcp and crc32 ids, checksums with no digest, so they are refused just like -1
  // and 7.
  for (int id : {-1, 0, 1, 7}) {
    EXPECT_EQ(crypto::hash(from_text("abc"), id, d), crypto::Status::unknown_method) << id;
    EXPECT_TRUE(d.empty());
    EXPECT_EQ(hmac::calc(from_text("abc"), from_text("k"), id, d), crypto::Status::unknown_method);
  }
}

TEST(Digests, StringAndItsUtf8BytesAgree) {
  const std::string e_acute = "\xC3\xA9";  // the UTF-8 a string! with "é" is hashed as
  EXPECT_EQ(digest_of(from_text(e_acute), checksum::kSha1),
            digest_of(from_hex("C3 A9"), checksum::kSha1));
}

TEST(Hmac, Rfc2202And4231Vectors) {
  struct Case {
    Bytes key;
    Bytes data;
    int id;
    const char* hex;
  };
  // The 80-byte key exceeds the 64-byte block of MD5 and SHA-1, and the 131-byte key exceeds the
  // blocks of SHA-256 and SHA-512, so those cases hash the key first.
  const Bytes key16(16, 0x0B);
  const Bytes key20(20, 0x0B);
  const Bytes key131(131, 0xAA);
  const Bytes long_md5_key(80, 0xAA);
  const std::vector<Case> cases{
      {key16, from_text("Hi There"), checksum::kMd5, "9294727a3638bb1c13f48ef8158bfc9d"},
      {from_text("Jefe"), from_text("what do ya want for nothing?"), checksum::kMd5,
       "750c783e6ab0b503eaa86e310a5db738"},
      {long_md5_key, from_text("Test Using Larger Than Block-Size Key - Hash Key First"),
       checksum::kMd5, "6b1ab7fe4bd7bf8f0b62e6ce61b9d0cd"},
      {key20, from_text("Hi There"), checksum::kSha1, "b617318655057264e28bc0b6fb378c8ef146be00"},
      {long_md5_key, from_text("Test Using Larger Than Block-Size Key - Hash Key First"),
       checksum::kSha1, "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
      {key20, from_text("Hi There"), checksum::kSha256,
       "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {key20, from_text("Hi There"), checksum::kSha384,
       "afd03944d84895626b0825f4ab46907f15f9dadbe4101ec682aa034c7cebc59c"
       "faea9ea9076ede7f4af152e8b2fa9cb6"},
      {key20, from_text("Hi There"), checksum::kSha512,
       "87aa7cdea5ef619d4ff0b4241a1d6cb02379f4e2ce4ec2787ad0b30545e17cde"
       "daa833b7d6b8a702038b274eaea3f4e4be9d914eeb61f1702e696c203a126854"},
      {key131, from_text("Test Using Larger Than Block-Size Key - Hash Key First"),
       checksum::kSha256, "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
      {key131, from_text("Test Using Larger Than Block-Size Key - Hash Key First"),
       checksum::kSha512,
       "80b24263c7c1a3ebb71493c1dd7be8b49b46d1f41b4aeec1121b013783f8f352"
       "6b56d037e05f2598bd0fd2215d6a1e5295e64f73f63f0aec8b915a985d786598"},
  };
  for (const Case& c : cases) EXPECT_EQ(hmac_of(c.data, c.key, c.id), from_hex(c.hex)) << c.hex;
}

// Key lengths around each block size (64 bytes, 128 for SHA-384 and SHA-512): a key up to the
// block is used as it is, a longer one is hashed first. libcrypto's own HMAC is the reference.
TEST(Hmac, KeyLengthsAroundTheBlockSizeMatchLibcrypto) {
  // Pairs each checksum id with the libcrypto digest used as reference.
  const struct {
    int id;
    const EVP_MD* md;
  } methods[] = {{checksum::kMd5, EVP_md5()},       {checksum::kSha1, EVP_sha1()},
                 {checksum::kSha256, EVP_sha256()}, {checksum::kSha384, EVP_sha384()},
                 {checksum::kSha512, EVP_sha512()}};
  const Bytes data = test_data::random_bytes(1000, 7);
  for (const auto& m : methods) {
    // 0 checks an empty key; the others sit one below, on and one above 64 and 128, and 300 is
    // well past both.
    for (std::size_t key_len : {0u, 1u, 63u, 64u, 65u, 127u, 128u, 129u, 300u}) {
      // Seeding by the length gives each key length its own key.
      const Bytes key = test_data::random_bytes(key_len, static_cast<std::uint32_t>(key_len));
      unsigned char expected[EVP_MAX_MD_SIZE];
      unsigned int expected_len = 0;
      // HMAC returns null on failure, so a non-null result means expected and expected_len were
      // filled.
      ASSERT_NE(HMAC(m.md, key.data(), static_cast<int>(key.size()), data.data(), data.size(),
                     expected, &expected_len),
                nullptr);
      EXPECT_EQ(hmac_of(data, key, m.id), Bytes(expected, expected + expected_len))
          << "method " << m.id << " key " << key_len;
    }
  }
}

TEST(SecureRandom, FillsTheBuffer) {
  // 64 zero bytes from a working source has probability 2^-512.
  Bytes buffer(64, 0);
  ASSERT_TRUE(crypto::random_bytes(buffer));
  EXPECT_NE(buffer, Bytes(64, 0));
  // An empty buffer has nothing to fill and must still report success.
  EXPECT_TRUE(crypto::random_bytes({}));
}

}  // namespace
}  // namespace zel
