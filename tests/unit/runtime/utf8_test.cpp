/*
 * Tests the UTF-8 encoder and two decoders: a fast one that answers -1 for anything not well
 * formed, and a validating one that accepts some lenient forms, fires an invalid-utf8 error
 * carrying the bad bytes, and answers -1 for a sequence cut by the end. Exhaustive loops check
 * both against every scalar value, and the fast decoder against a reference well_formed check over
 * all three-byte prefixes. Other tests cover counting and skipping sequences, lead-byte sizes,
 * encoded sizes and partial writes, and the script invalid-char error for out-of-range code
 * points.
 */
#include <gtest/gtest.h>

#include <vector>

#include "runtime/collector.h"
#include "runtime/fire.h"
#include "runtime/memory.h"
#include "runtime/unicode_errors.h"
#include "runtime/utf8_decoder.h"
#include "runtime/utf8_encoder.h"
#include "startup/runtime_init.h"

namespace zel {
namespace {

using Bytes = std::vector<u8>;

class Utf8 : public ::testing::Test {
 protected:
  void SetUp() override { runtime::init_memory(); }
};

// The bytes of the `binary!` an `invalid-utf8` error carries.
Bytes error_bytes(const FiredError& e) {
  const SeriesBuffer* s = memory::series_of(e.args[0].data2);
  return Bytes(arena::at(s->offset), arena::at(s->tail));
}

// Runs the validating decoder on the whole of `in`; the vector's own storage ends the input, so
// the sanitizer sees any read past it.
i32 checked(const Bytes& in, i32& length) {
  length = static_cast<i32>(in.size());
  // length goes in as the bytes available and is read back by the callers as the bytes the
  // sequence took.
  return unicode::decode_utf8_checked(in.data(), length);
}

i32 fast(const Bytes& in, i32& used) {
  i32 cp;
  // The decoder answers the position after what it consumed, so the difference from the start is
  // the count used.
  used = static_cast<i32>(unicode::fast_decode_utf8_char(in.data(), in.data() + in.size(), cp) -
                          in.data());
  return cp;
}

// Well-formed UTF-8 by the table of byte ranges of the Unicode standard: the lead byte range and
// the ranges of each following byte.
bool well_formed(const u8* b, int n) {
  // r1lo..r1hi bounds the second byte; every later byte must lie in 80..BF.
  struct Row { u8 lo, hi; int len; u8 r1lo, r1hi; };
  static constexpr Row rows[] = {
      {0x00, 0x7F, 1, 0, 0},       {0xC2, 0xDF, 2, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0xA0, 0xBF},
      {0xE1, 0xEC, 3, 0x80, 0xBF}, {0xED, 0xED, 3, 0x80, 0x9F}, {0xEE, 0xEF, 3, 0x80, 0xBF},
      {0xF0, 0xF0, 4, 0x90, 0xBF}, {0xF1, 0xF3, 4, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x80, 0x8F}};
  for (const Row& r : rows) {
    if (b[0] < r.lo || b[0] > r.hi) continue;
    // A sequence longer than the bytes given is not well formed.
    if (r.len > n) return false;
    if (r.len > 1 && (b[1] < r.r1lo || b[1] > r.r1hi)) return false;
    for (int i = 2; i < r.len; ++i)
      if (b[i] < 0x80 || b[i] > 0xBF) return false;
    return true;
  }
  return false;
}

TEST_F(Utf8, EveryScalarValueRoundTrips) {
  for (i32 cp = 0; cp <= 0x10FFFF; ++cp) {
    // Surrogates D800..DFFF are not scalar values, so the loop jumps over them.
    if (cp == 0xD800) cp = 0xE000;
    Bytes enc(4);
    const i32 n = unicode::cp_to_utf8(cp, enc.data());
    // The bytes written must match cp_to_utf8_size.
    ASSERT_EQ(n, unicode::cp_to_utf8_size(cp)) << std::hex << cp;
    enc.resize(n);
    i32 used;
    ASSERT_EQ(fast(enc, used), cp) << std::hex << cp;
    ASSERT_EQ(used, n);
    ASSERT_EQ(checked(enc, used), cp) << std::hex << cp;
    ASSERT_EQ(used, n);
  }
}

TEST_F(Utf8, FastDecoderAcceptsExactlyWellFormedSequences) {
  Bytes b(4);
  const auto check = [&](int n) {
    i32 used;
    const i32 cp = fast(b, used);
    // Length from the lead byte alone; C0, C1 and F5 upward get a length too, and well_formed then
    // rejects them.
    const int len = b[0] < 0x80 ? 1 : b[0] < 0xE0 ? 2 : b[0] < 0xF0 ? 3 : 4;
    const bool ok = len <= n && well_formed(b.data(), len);
    ASSERT_EQ(cp >= 0, ok) << std::hex << +b[0] << " " << +b[1] << " " << +b[2] << " " << +b[3];
  };
  for (int b0 = 0; b0 < 256; ++b0)
    for (int b1 = 0; b1 < 256; ++b1)
      for (int b2 = 0; b2 < 256; ++b2) {
        // The fourth byte 80 is a valid continuation, so for leads below F0 only the first three
        // bytes vary, all 16777216 combinations.
        b = {static_cast<u8>(b0), static_cast<u8>(b1), static_cast<u8>(b2), 0x80};
        if (b0 < 0xF0) {
          check(4);
        } else {
          // For four-byte leads the fourth byte is tried on both sides of each edge of 80..BF.
          for (const u8 b3 : {0x7F, 0x80, 0xBF, 0xC0}) {
            b[3] = b3;
            check(4);
          }
        }
      }
}

struct DecodeCase {
  Bytes in;
  i32 fast_cp, fast_used;  // the fast decoder's code point and bytes consumed
  i32 checked_cp, checked_len;  // the validating decoder's; checked_len -1: raises
};

TEST_F(Utf8, DecodersOnSingleSequences) {
  // On failure the fast decoder still consumes: 1 byte for a bad lead, 2 when the second or third
  // byte is refused (ED A0, F4 90, E2 41), and all bytes of a cut sequence.
  const DecodeCase cases[] = {
      {{0xC3, 0xA9}, 0xE9, 2, 0xE9, 2},
      {{0x80, 0x41}, -1, 1, 0, -1},                   // stray continuation byte
      {{0xC0, 0x80}, -1, 1, 0, 2},                    // overlong: strict / lenient
      {{0xED, 0xA0, 0x80}, -1, 2, 0xD800, 3},         // high surrogate
      {{0xED, 0xB0, 0x80}, -1, 2, 0, -1},             // DC00h is refused by both
      {{0xEF, 0xBF, 0xBF}, 0xFFFF, 3, 0xFFFF, 3},
      {{0xF4, 0x8F, 0xBF, 0xBF}, 0x10FFFF, 4, 0x10FFFF, 4},
      {{0xF4, 0x90, 0x80, 0x80}, -1, 2, 0, -1},       // above 10FFFFh
      {{0xF8, 0x80, 0x80, 0x80}, -1, 1, 0, -1},
      {{0xE2, 0x41, 0x41}, -1, 2, 0, -1},             // bad trailing byte
      {{0xE2, 0x82}, -1, 2, -1, 2},                   // cut by the end: -1, nothing consumed
      {{0xF0, 0x9F, 0x98}, -1, 3, -1, 3},
  };
  for (const DecodeCase& c : cases) {
    i32 used;
    EXPECT_EQ(fast(c.in, used), c.fast_cp) << std::hex << +c.in[0] << " " << +c.in[1];
    EXPECT_EQ(used, c.fast_used) << std::hex << +c.in[0] << " " << +c.in[1];
    if (c.checked_len < 0) {
      try {
        checked(c.in, used);
        ADD_FAILURE() << "no error for " << std::hex << +c.in[0] << " " << +c.in[1];
      } catch (const FiredError& e) {
        EXPECT_EQ(e.category, ErrorCategory::access);
        EXPECT_EQ(e.id, access_error::invalid_utf8);
        EXPECT_EQ(type_of(&e.args[0]), TYPE_BINARY);
        // The error carries at most the first 4 input bytes, here the whole of each input.
        const size_t n = std::min<size_t>(4, c.in.size());
        EXPECT_EQ(error_bytes(e), Bytes(c.in.begin(), c.in.begin() + static_cast<long>(n)));
      }
    } else {
      EXPECT_EQ(checked(c.in, used), c.checked_cp) << std::hex << +c.in[0] << " " << +c.in[1];
      EXPECT_EQ(used, c.checked_len) << std::hex << +c.in[0] << " " << +c.in[1];
    }
  }
}

TEST_F(Utf8, ValidatingDecoderReportsOnlyTheBytesThatExist) {
  const Bytes in = {0x41, 0x80};
  i32 length = 1;
  try {
    // The pointer starts at 80 with length 1, so the error holds just that byte and nothing past
    // it.
    unicode::decode_utf8_checked(in.data() + 1, length);
    ADD_FAILURE() << "no error";
  } catch (const FiredError& e) {
    EXPECT_EQ(error_bytes(e), Bytes{0x80});
  }
}

TEST_F(Utf8, CountingAndSkippingSequences) {
  const Bytes in = {0x41, 0xE2, 0x82, 0xAC, 0x80, 0x42, 0xE2, 0x41, 0xF0, 0x9F};
  const u8* p = in.data();
  const u8* end = p + in.size();
  // A, euro sign, stray 80h, B, E2h with the refused 41h, and the cut F0h 9Fh.
  EXPECT_EQ(unicode::count_utf8_chars(p, end), 6);
  // p..p+4 holds the letter and the euro sign.
  EXPECT_EQ(unicode::count_utf8_chars(p, p + 4), 2);
  EXPECT_EQ(unicode::count_utf8_chars(p, p), 0);
  EXPECT_EQ(unicode::skip_utf8_chars(p, end, 2), p + 4);
  // The fifth sequence is E2 taken together with its refused 41, two bytes, so five skips end at
  // p+8; asking for more than exist stops at end.
  EXPECT_EQ(unicode::skip_utf8_chars(p, end, 5), p + 8);
  EXPECT_EQ(unicode::skip_utf8_chars(p, end, 100), end);
  EXPECT_EQ(unicode::skip_utf8_chars(p, end, 0), p);
}

TEST_F(Utf8, LeadByteSizes) {
  const std::pair<u8, i32> cases[] = {{0x41, 0}, {0x80, 0}, {0xBF, 0}, {0xC0, 2}, {0xC3, 2},
                                      {0xDF, 2}, {0xE0, 3}, {0xEF, 3}, {0xF0, 4}, {0xFF, 4}};
  // Sizes follow the lead byte's high bits only: anything below C0 gives 0, and C0 or FF still
  // gives 2 or 4.
  for (const auto& [lead, size] : cases) EXPECT_EQ(unicode::utf8_char_size(lead), size) << +lead;
}

// Runs call, expecting a script invalid_char error whose integer argument is the refused code
// point.
void expect_invalid_char(i32 cp, auto&& call) {
  try {
    call();
    ADD_FAILURE() << "no error for " << std::hex << cp;
  } catch (const FiredError& e) {
    EXPECT_EQ(e.category, ErrorCategory::script);
    EXPECT_EQ(e.id, script_error::invalid_char);
    EXPECT_EQ(type_of(&e.args[0]), TYPE_INTEGER);
    EXPECT_EQ(static_cast<i32>(e.args[0].data2), cp);
  }
}

TEST_F(Utf8, EncodingSizesAndLimits) {
  const std::pair<i32, i32> sizes[] = {{0, 1},     {0x7F, 1},    {0x80, 2},     {0x7FF, 2},
                                       {0x800, 3}, {0xFFFF, 3},  {0x10000, 4},  {0x10FFFF, 4}};
  for (const auto& [cp, size] : sizes) EXPECT_EQ(unicode::cp_to_utf8_size(cp), size) << cp;
  u8 out[4];
  ASSERT_EQ(unicode::cp_to_utf8(0x10FFFF, out), 4);
  EXPECT_EQ(Bytes(out, out + 4), (Bytes{0xF4, 0x8F, 0xBF, 0xBF}));
  // Each encoder entry point fires for 110000 and -1 instead of writing.
  for (const i32 bad : {0x110000, -1}) {
    expect_invalid_char(bad, [&] { unicode::cp_to_utf8_size(bad); });
    expect_invalid_char(bad, [&] { unicode::cp_to_utf8(bad, out); });
    expect_invalid_char(bad, [&] { unicode::cp_to_utf8_part(bad, out, 4); });
  }
}

TEST_F(Utf8, PartialEncodingWritesOnlyWhatFits) {
  struct Case { i32 room; Bytes written; } cases[] = {
      {-5, {}}, {0, {}}, {1, {0xE2}}, {2, {0xE2, 0x82}}, {3, {0xE2, 0x82, 0xAC}},
      {9, {0xE2, 0x82, 0xAC}}};
  for (const Case& c : cases) {
    Bytes out(4, 0xEE);
    // Only as many leading bytes of the three-byte euro sign as the room allows are written; zero
    // or negative room writes none.
    const i32 n = unicode::cp_to_utf8_part(0x20AC, out.data(), c.room);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + n), c.written) << c.room;
    EXPECT_EQ(out[n], 0xEE) << "nothing written beyond, room " << c.room;
  }
}

TEST_F(Utf8, SizeOfStringUnits) {
  const u8 latin[] = {0x41, 0xE9};
  // The letter and E9 take 1 and 2 bytes: 3.
  EXPECT_EQ(unicode::utf8_size(latin, latin + 2, 1), 3);
  const u16 ucs2[] = {0x41, 0x20AC, 0xFFFF};
  const u8* p2 = reinterpret_cast<const u8*>(ucs2);
  // 1 + 3 + 3 = 7.
  EXPECT_EQ(unicode::utf8_size(p2, p2 + sizeof ucs2, 2), 7);
  const u32 ucs4[] = {0x1F600, 0x0A, 0x110000};
  const u8* p4 = reinterpret_cast<const u8*>(ucs4);
  // p4+8 covers only the first two code points, 4 + 1 = 5, so 110000 is not read; the full range
  // below fires for it.
  EXPECT_EQ(unicode::utf8_size(p4, p4 + 8, 4), 5);
  expect_invalid_char(0x110000, [&] { unicode::utf8_size(p4, p4 + sizeof ucs4, 4); });
}

}  // namespace
}  // namespace zel
