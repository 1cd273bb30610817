// Base 2, 16 and 64 codecs: the RFC 4648 vectors, the decoders' reading rules (skipped
// characters, comments, padding, leftovers, wide units) and round trips over random bytes.
#include "datatypes/base_codecs.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "text_units.h"

namespace zel::binary {
namespace {

using test::bytes_of;
using test::text_units;

// One row of the RFC table: the raw text and its base-16 and base-64 forms, the hex in upper case.
struct Vector {
  const char* bytes;
  const char* base16;
  const char* base64;
};

// RFC 4648, section 10.
constexpr Vector kRfc4648[] = {
    {"", "", ""},
    {"f", "66", "Zg=="},
    {"fo", "666F", "Zm8="},
    {"foo", "666F6F", "Zm9v"},
    {"foob", "666F6F62", "Zm9vYg=="},
    {"fooba", "666F6F6261", "Zm9vYmE="},
    {"foobar", "666F6F626172", "Zm9vYmFy"},
};

TEST(BaseCodecs, Rfc4648Vectors) {
  for (const Vector& v : kRfc4648) {
    const Bytes bytes = bytes_of(v.bytes);
    EXPECT_EQ(encode_16(bytes), v.base16) << v.bytes;
    EXPECT_EQ(encode_64(bytes), v.base64) << v.bytes;
    // Decoding reads the text as one-byte units. The last argument is the unit size, which is
    // given as 2 and 4 further down.
    EXPECT_EQ(decode_16(text_units(v.base16), 1), bytes) << v.base16;
    EXPECT_EQ(decode_64(text_units(v.base64), 1), bytes) << v.base64;
  }
}

TEST(BaseCodecs, Base2WritesEightDigitsPerByteMostSignificantFirst) {
  // 0xA5 is 1010 0101, so the second byte gives 10100101 after the first byte's 00000001.
  EXPECT_EQ(encode_2(Bytes{0x01, 0xA5}), "0000000110100101");
  EXPECT_EQ(encode_2(Bytes{}), "");
}

// An empty expected value means the decoder must refuse the text rather than return bytes.
struct DecodeCase {
  Base base;
  const char* text;
  std::optional<Bytes> expected;
};

// Which codes are skipped differs by base. Base 16 skips \x01 and \x1F but refuses \x7F, while
// base 64 skips tab, CR, LF, \b, \f and the quote but refuses \x0B and \x01. In base 64 an
// unpadded last group is dropped, so "YQ" gives nothing while "YQ==" gives "a".
const DecodeCase kDecodeCases[] = {
    // base 2: codes 0-32 skipped, a byte's bits may be split, leftover bits refused
    {Base::base2, "0000 0001", Bytes{0x01}},
    {Base::base2, "0000\x01\t0001\r\n11111111", Bytes{0x01, 0xFF}},
    {Base::base2, "0101", std::nullopt},
    {Base::base2, "00000002", std::nullopt},
    {Base::base2, "00000001 ; 0 comment\n 11111111", Bytes{0x01, 0xFF}},
    {Base::base2, "00000001 ; comment ends the text", Bytes{0x01}},
    {Base::base2, "0000 ; comment ends the text", std::nullopt},
    // base 16: either case, single leftover digit dropped, codes 0-32 skipped
    {Base::base16, "0A0b", Bytes{0x0A, 0x0B}},
    {Base::base16, "ABC", Bytes{0xAB}},
    {Base::base16, "G0", std::nullopt},
    {Base::base16, "0 a\x01\x7f", std::nullopt},
    {Base::base16, "0 a\x01\x1f b;c\nc", Bytes{0x0A, 0xBC}},
    {Base::base16, "", Bytes{}},
    {Base::base16, ";only a comment", Bytes{}},
    // base 64: skipped characters, comments, padding rules, leftovers dropped
    {Base::base64, "YW Jj", bytes_of("abc")},
    {Base::base64, "YWJj ;comment", bytes_of("abc")},
    {Base::base64, "Y\tW'J\r\nj\b\f", bytes_of("abc")},
    {Base::base64, "YWJj\x0b", std::nullopt},
    {Base::base64, "YWJj\x01", std::nullopt},
    {Base::base64, "YQ", Bytes{}},
    {Base::base64, "YWI", Bytes{}},
    {Base::base64, "YQ==", bytes_of("a")},
    {Base::base64, "YWI=", bytes_of("ab")},
    {Base::base64, "YWI=!not examined", bytes_of("ab")},
    {Base::base64, "Y===", std::nullopt},
    {Base::base64, "YWJj=", std::nullopt},
    {Base::base64, "=", std::nullopt},
    {Base::base64, "YW-j", std::nullopt},
    {Base::base64, "YW_j", std::nullopt},
    // base 58: the digit zero and the letters O, I and l are not digits
    {Base::base58, "0", std::nullopt},
    {Base::base58, "1O", std::nullopt},
    {Base::base58, "1I", std::nullopt},
    {Base::base58, "1l", std::nullopt},
    {Base::base58, "1\x0b", std::nullopt},
    {Base::base58, "1 2'\t;x\n", Bytes{0x00, 0x01}},
    {Base::base58, "", Bytes{}},
};

TEST(BaseCodecs, DecodersFollowTheirReadingRules) {
  for (const DecodeCase& c : kDecodeCases) {
    EXPECT_EQ(decode(c.base, text_units(c.text), 1), c.expected)
        << "base " << int(c.base) << " text \"" << c.text << "\"";
  }
}

// A character above 7Fh is never a digit nor skipped, in any unit size, even where its low
// seven bits would be; and wide units holding ASCII decode like narrow ones.
TEST(BaseCodecs, WideUnitsCarryCodePointsNotBytes) {
  // The low seven bits of each last character name a usable code: U+0131 gives 31h, the digit 1;
  // U+00C1 gives 41h, A; U+00A0 gives 20h, a skipped space; and U+1003B gives 3Bh, which starts a
  // comment.
  const std::pair<Base, std::u32string> kCases[] = {
      {Base::base2, U"0000000\u0131"}, {Base::base16, U"0\u0141"},
      {Base::base16, U"0\u00C1"},      {Base::base16, U"0a\u00A0"},
      {Base::base58, U"2\u0132"},      {Base::base58, U"2\u00B2"},
      {Base::base64, U"YWJ\u016A"},    {Base::base64, U"YWJj\u00A0"},
      {Base::base16, U"0a\U0001003B"},
  };
  for (const auto& [base, text] : kCases) {
    for (const u32 unit : {2u, 4u}) {
      // A two-byte unit cannot hold a code point above FFFFh, so the U+1003B case is checked only
      // with four-byte units.
      if (unit == 2 && text.back() > 0xFFFF) continue;
      EXPECT_EQ(decode(base, text_units(text, unit), unit), std::nullopt)
          << "base " << int(base) << " unit " << unit;
    }
    EXPECT_EQ(decode(base, text_units(text, 4), 4), std::nullopt) << "base " << int(base);
  }
  for (const u32 unit : {1u, 2u, 4u}) {
    // The comment ";x" runs to the newline, so the two groups give "abc" then "a".
    EXPECT_EQ(decode_64(text_units(U"YW Jj;x\nYQ==", unit), unit), bytes_of("abca"));
    EXPECT_EQ(decode_16(text_units(U"0a ff", unit), unit), (Bytes{0x0A, 0xFF}));
    EXPECT_EQ(decode_58(text_units(U"112", unit), unit), (Bytes{0, 0, 1}));
    EXPECT_EQ(decode_2(text_units(U"1000 0001", unit), unit), Bytes{0x81});
  }
}

TEST(BaseCodecs, PartialUnitAtTheEndIsNotRead) {
  // Three two-byte units make six bytes. Dropping one leaves "0a" plus half a unit, and that half
  // is ignored rather than read as a digit.
  Bytes text = text_units(U"0a0", 2);
  text.pop_back();  // "0a" and half of a third unit
  EXPECT_EQ(decode_16(text, 2), Bytes{0x0A});
}

TEST(BaseCodecs, RoundTripsOverRandomBytesInEveryBase) {
  // A fixed seed gives the same bytes on every run. When n is a multiple of 3, bytes are only 0 or
  // 1, which gives runs of zero bytes, leading ones included.
  std::mt19937 rng(20261214);
  for (const Base base : {Base::base2, Base::base16, Base::base58, Base::base64}) {
    for (std::size_t n = 0; n < 70; ++n) {
      Bytes bytes(n);
      for (u8& b : bytes) b = static_cast<u8>(rng() % (n % 3 == 0 ? 2 : 256));
      const std::string text = encode(base, bytes);
      // The capacity reported for n bytes must bound the text the encoder actually writes.
      EXPECT_LE(text.size(), static_cast<std::size_t>(*encoded_capacity(base, n)));
      // Every encoded character must be printable ASCII other than the space.
      for (const char c : text) EXPECT_TRUE(c > ' ' && c < 0x7F) << "base " << int(base);
      EXPECT_EQ(decode(base, text_units(text), 1), bytes) << "base " << int(base) << " n " << n;
    }
  }
}

TEST(BaseCodecs, Base2RoundTripsEveryByte) {
  for (int b = 0; b < 256; ++b) {
    const Bytes one{static_cast<u8>(b)};
    EXPECT_EQ(decode_2(text_units(encode_2(one)), 1), one) << b;
  }
}

TEST(BaseCodecs, BaseNumbers) {
  // Only 2, 16, 58 and 64 name a base; the other numbers checked below, a negative one included,
  // give no value.
  EXPECT_EQ(base_of(2), Base::base2);
  EXPECT_EQ(base_of(16), Base::base16);
  EXPECT_EQ(base_of(58), Base::base58);
  EXPECT_EQ(base_of(64), Base::base64);
  for (const i32 n : {0, 8, 10, 32, 85, -64}) EXPECT_EQ(base_of(n), std::nullopt) << n;
}

TEST(BaseCodecs, CapacityIsComputedIn32BitsAndOverflowIsReported) {
  EXPECT_EQ(encoded_capacity(Base::base64, 0), 5);
  // The expected values are written as the sums being tested: for 100 bytes, base 64 gives 132 + 1
  // + 6 + 5 = 144, base 16 gives 235 and base 2 gives 828.
  EXPECT_EQ(encoded_capacity(Base::base64, 100), 4 * 33 + 4 / 3 + 2 * 3 + 5);
  EXPECT_EQ(encoded_capacity(Base::base16, 100), 200 + 3 + 32);
  EXPECT_EQ(encoded_capacity(Base::base2, 100), 800 + 24 + 4);
  EXPECT_EQ(encoded_capacity(Base::base58, 100), 200);
  // The largest inputs that still fit, and one byte more.
  const std::pair<Base, std::size_t> kLimits[] = {
      {Base::base2, 260301047}, {Base::base16, 1057222703},
      {Base::base58, 1073741823}, {Base::base64, 1538495744}};
  // The capacity is computed in 32 bits, so each limit still gives a value while one byte more
  // gives none.
  for (const auto& [base, n] : kLimits) {
    EXPECT_TRUE(encoded_capacity(base, n).has_value()) << int(base);
    EXPECT_EQ(encoded_capacity(base, n + 1), std::nullopt) << int(base);
  }
  // One past the largest u32, that is 4294967296 bytes, must also give no value.
  constexpr auto kHuge = std::size_t{std::numeric_limits<u32>::max()} + 1;
  EXPECT_EQ(encoded_capacity(Base::base58, kHuge), std::nullopt);
}

}  // namespace
}  // namespace zel::binary
