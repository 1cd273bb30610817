/*
 * Tests cp_to_utf16, which writes a code point as one or two 16-bit units and none when it is out
 * of range, and utf16_extra_size, which counts the bytes a UTF-16 copy needs beyond two per code
 * point.
 */
#include "runtime/utf16.h"

#include <gtest/gtest.h>

#include <vector>

namespace zel {
namespace {

TEST(Utf16, EncodingOneCodePoint) {
  struct Case { i32 cp; std::vector<u16> units; } cases[] = {
      {0x41, {0x41}},          {0xFFFF, {0xFFFF}},        {0x10000, {0xD800, 0xDC00}},
      {0x1F600, {0xD83D, 0xDE00}}, {0x10FFFF, {0xDBFF, 0xDFFF}}, {0x110000, {}}, {-1, {}}};
  for (const Case& c : cases) {
    u16 out[3] = {0xEEEE, 0xEEEE, 0xEEEE};
    const i32 n = unicode::cp_to_utf16(c.cp, out);
    EXPECT_EQ(std::vector<u16>(out, out + n), c.units) << std::hex << c.cp;
    // The EEEE sentinel shows nothing is written past the units returned.
    EXPECT_EQ(out[n], 0xEEEE) << std::hex << c.cp;
  }
}

TEST(Utf16, ExtraBytesOfACopy) {
  const u32 text[] = {0x41, 0x0A, 0xFFFF, 0x10000, 0x0A, 0x10FFFF};
  const u8* p = reinterpret_cast<const u8*>(text);
  // Each LF and each code point above FFFF costs 2 more bytes: 8 in all; the first 12 bytes hold
  // one LF, so 2.
  EXPECT_EQ(unicode::utf16_extra_size(p, p + sizeof text, 4), 8);
  EXPECT_EQ(unicode::utf16_extra_size(p, p + 12, 4), 2);
  const u8 latin[] = {0x0A, 0x41, 0x0A};
  EXPECT_EQ(unicode::utf16_extra_size(latin, latin + 3, 1), 4);
}

}  // namespace
}  // namespace zel
