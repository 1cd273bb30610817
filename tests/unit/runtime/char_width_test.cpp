// Character display width: the documented widths, the shape of the generated tables, and the
// range search against a plain linear scan over every code point.
#include "runtime/char_width.h"

#include <gtest/gtest.h>

#include "runtime/char_width_tables.h"

namespace zel::unicode {
namespace {

struct WidthCase {
  i32 code_point;
  i32 width;
  i32 width_cjk;
};

// Only ambiguous code points, such as 0xA1 and the private-use ranges, differ between the two
// widths. Controls other than NUL count as 1, and 0x10FFFF is 1 in both.
TEST(CharWidth, WidthsOfRepresentativeCodePoints) {
  const WidthCase cases[] = {
      {0x41, 1, 1},      {0x0, 0, 0},       {0x1B, 1, 1},      {0x7F, 1, 1},
      {0x85, 1, 1},      {0x9F, 1, 1},      {0x301, 0, 0},     {0x300, 0, 0},
      {0x1160, 0, 0},    {0x11FF, 0, 0},    {0xD7B0, 0, 0},    {0x0600, 0, 0},
      {0x200B, 1, 1},    {0x4E00, 2, 2},    {0x1F600, 2, 2},   {0x20000, 2, 2},
      {0x3FFFD, 2, 2},   {0x3134B, 2, 2},   {0x1FAF7, 1, 1},   {0xA1, 1, 2},
      {0x3099, 0, 0},    {0x302A, 0, 0},    {0xFE00, 0, 0},    {0xE0100, 0, 0},
      {0xE000, 1, 2},    {0x10FFFD, 1, 2},  {0x10FFFF, 1, 1},  {0xFF21, 2, 2},
      {0x3000, 2, 2},    {0xFF61, 1, 1},    {0x1100, 2, 2},    {0x115F, 2, 2},
  };
  for (const WidthCase& c : cases) {
    EXPECT_EQ(char_width(c.code_point), c.width) << std::hex << c.code_point;
    EXPECT_EQ(char_width_cjk(c.code_point), c.width_cjk) << std::hex << c.code_point;
  }
}

// words holds inclusive [low, high] pairs laid out flat, and count is the number of words, not
// pairs.
struct Table {
  const i32* words;
  i32 count;
  i32 first_pair[2];
  i32 last_pair[2];
};

const Table kTables[] = {
    {kZeroWidthRanges, kZeroWidthWords, {0x300, 0x36F}, {0xE0100, 0xE01EF}},
    {kWideRanges, kWideWords, {0x1100, 0x115F}, {0x30000, 0x3FFFD}},
    {kAmbiguousRanges, kAmbiguousWords, {0xA1, 0xA1}, {0x100000, 0x10FFFD}},
};

TEST(CharWidth, TablesAreSortedMergedRanges) {
  for (const Table& t : kTables) {
    // An odd count would leave a lower bound with no upper bound.
    ASSERT_EQ(t.count % 2, 0);
    EXPECT_EQ(t.words[0], t.first_pair[0]);
    EXPECT_EQ(t.words[1], t.first_pair[1]);
    EXPECT_EQ(t.words[t.count - 2], t.last_pair[0]);
    EXPECT_EQ(t.words[t.count - 1], t.last_pair[1]);
    for (i32 i = 0; i < t.count; i += 2) {
      EXPECT_LE(t.words[i], t.words[i + 1]) << "pair " << i / 2;
      if (i > 0) {
        // Each range must start at least two past the previous end, so ranges neither overlap nor
        // touch. For example, {10,12} followed by {13,15} fails here because the two should be
        // merged.
        EXPECT_GT(t.words[i], t.words[i - 1] + 1) << "pair " << i / 2;
      }
    }
  }
}

// A reference that checks every pair in order; words is a word count, like in_ranges_q's third
// argument.
bool linear_scan(i32 cp, const i32* table, i32 words) {
  for (i32 i = 0; i < words; i += 2) {
    if (table[i] <= cp && cp <= table[i + 1]) return true;
  }
  return false;
}

TEST(CharWidth, SearchMatchesLinearScanOnEveryCodePoint) {
  for (const Table& t : kTables) {
    // -1 and 0x110000 check just outside both ends of the code space. The break keeps a bad search
    // from reporting a failure for every code point.
    for (i32 cp = -1; cp <= 0x110000; ++cp) {
      if (in_ranges_q(cp, t.words, t.count) != linear_scan(cp, t.words, t.count)) {
        ADD_FAILURE() << std::hex << "code point " << cp;
        break;
      }
    }
  }
}

TEST(CharWidth, SearchOnSmallTables) {
  // The {20,20} pair covers a range whose two bounds are equal.
  const i32 table[] = {10, 12, 20, 20, 30, 40};
  const i32 inside[] = {10, 11, 12, 20, 30, 35, 40};
  const i32 outside[] = {-1, 9, 13, 19, 21, 29, 41};
  for (i32 cp : inside) EXPECT_TRUE(in_ranges_q(cp, table, 6)) << cp;
  for (i32 cp : outside) EXPECT_FALSE(in_ranges_q(cp, table, 6)) << cp;
  // A count of 0 means no ranges at all. A count of 2 limits the search to the first pair, so 20
  // is outside.
  EXPECT_FALSE(in_ranges_q(10, table, 0));
  EXPECT_TRUE(in_ranges_q(10, table, 2));
  EXPECT_FALSE(in_ranges_q(20, table, 2));
}

}  // namespace
}  // namespace zel::unicode
