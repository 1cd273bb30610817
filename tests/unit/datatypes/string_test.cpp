// String storage: widening rules, writing past the tail, concatenation, head clamping, hex text
// and loading.
#include <cstring>

#include "datatypes/string.h"
#include "value_fixture.h"

namespace zel::test {
namespace {

using StringTest = Values;

// Answers the buffer address behind the series that s refers to.
addr_t buffer_of(const Cell* s) { return memory::buffer_of(s->data2); }

// append_char_to widens at E9h, but overwrite_char and insert_char keep unit 1 through FFh and
// widen only at 100h, carrying the existing characters over.
TEST_F(StringTest, AppendWidensFrom80hButWritesFrom100h) {
  Cell* a = str("");
  string::append_char_to(a, 0xE9);
  EXPECT_EQ(unit_of(*a), 2u);
  EXPECT_EQ(text(*a), "\xC3\xA9");
  Cell* b = str("xy");
  string::overwrite_char(buffer_of(b), 0, 0xE9);
  string::insert_char(buffer_of(b), 1, 0xFF);
  EXPECT_EQ(unit_of(*b), 1u);
  EXPECT_EQ(text(*b), "\xC3\xA9\xC3\xBFy");
  string::insert_char(buffer_of(b), 0, 0x100);
  EXPECT_EQ(unit_of(*b), 2u);
  EXPECT_EQ(text(*b), "\xC4\x80\xC3\xA9\xC3\xBFy");
}

TEST_F(StringTest, AstralCodepointsWidenToFourAndStay) {
  // An ASCII start and a multibyte start both widen to unit 4 for 1F600h, and appending 'z'
  // afterwards does not narrow them back.
  for (const char* start : {"ab", "\xE4\xB8\xAD"}) {
    Cell* s = str(start);
    string::append_char_to(s, 0x1F600);
    string::append_char_to(s, 'z');
    EXPECT_EQ(unit_of(*s), 4u);
    EXPECT_EQ(text(*s), std::string(start) + "\xF0\x9F\x98\x80z");
  }
}

TEST_F(StringTest, WritingPastTheTailGrowsAndLeavesNoGarbage) {
  Cell* s = str("ab");
  SeriesBuffer* b = memory::series_of(s->data2);
  // Filling the unused space past the tail with AAh bytes makes any stale byte left in the gap
  // show up in the check below.
  std::memset(arena::at(b->tail), 0xAA, memory::data_end(buffer_of(s)) - b->tail);
  // Writing 40 characters past the current buffer size forces the buffer to grow.
  const i32 far = memory::buffer(buffer_of(s))->size + 40;
  string::overwrite_char(buffer_of(s), far, 'z');
  // The length becomes far + 1, and every character between the old tail at 2 and far must read as
  // 0.
  EXPECT_EQ(string::abs_length_q(s), far + 1);
  EXPECT_EQ(string::char_at(s, far), static_cast<u32>('z'));
  for (i32 i = 2; i < far; ++i) ASSERT_EQ(string::char_at(s, i), 0u) << i;
  EXPECT_LE(memory::series_of(s->data2)->tail, memory::data_end(buffer_of(s)));
}

TEST_F(StringTest, HeadPastTheTailIsClamped) {
  Cell* s = str("abc");
  s->data1 = 10;
  // length_from_head answers 0 and also writes the clamped head, 3, back into data1.
  EXPECT_EQ(string::length_from_head(s), 0);
  EXPECT_EQ(s->data1, 3u);
}

TEST_F(StringTest, ConcatenateKeepsOrWidensTheSource) {
  Cell* target = str("\xF0\x9F\x98\x80");
  Cell* source = str("ab");
  // With the fifth argument true the source keeps its unit-1 storage even though the target holds
  // an astral code point; with false, as next, the source is widened to unit 4 while its text
  // stays "ab".
  string::concatenate(target, source, -1, 0, true, 0);
  EXPECT_EQ(unit_of(*source), 1u);
  // part 1 appends only "a", so after the code point the target reads "aba".
  string::concatenate(target, source, 1, 0, false, 0);
  EXPECT_EQ(unit_of(*source), 4u);
  EXPECT_EQ(text(*source), "ab");
  EXPECT_EQ(text(*target), "\xF0\x9F\x98\x80" "aba");
  Cell* self = str("xyz");
  // Concatenating a series onto itself doubles it.
  string::concatenate(self, self, -1, 0, false, 0);
  EXPECT_EQ(text(*self), "xyzxyz");
  Cell* head = str("123");
  // A last argument of 1 puts the source in front of the existing text.
  string::concatenate(head, str("ab"), -1, 0, false, 1);
  EXPECT_EQ(text(*head), "ab123");
}

TEST_F(StringTest, HexText) {
  // With true the digits are the fewest needed but at least two; with false there are eight, and
  // -1 shows its two's-complement bits.
  EXPECT_STREQ(string::int_to_hex(255, true), "FF");
  EXPECT_STREQ(string::int_to_hex(255, false), "000000FF");
  EXPECT_STREQ(string::int_to_hex(-1, false), "FFFFFFFF");
  EXPECT_STREQ(string::int_to_hex(0, true), "00");
  EXPECT_STREQ(string::byte_to_hex(0xA5), "A5");
}

TEST_F(StringTest, LoadingAndRemoving) {
  // Loading no bytes answers an empty string.
  EXPECT_EQ(text(*string::load(nullptr, 0, nullptr, 0)), "");
  const u8 utf16[] = {'h', 0, 0x2D, 0x4E};
  // Encoding -1 reads the four bytes as two 16-bit little-endian units.
  Cell* s = string::load(utf16, 4, nullptr, -1);
  EXPECT_EQ(text(*s), "h\xE4\xB8\xAD");
  string::remove_char_at(s, 0);
  EXPECT_EQ(text(*s), "\xE4\xB8\xAD");
  Cell* t = str("abcdef");
  // A length running past the tail removes everything from index 1 to the tail.
  string::remove_part_at(t, 1, 100);
  EXPECT_EQ(text(*t), "a");
}

TEST(StringDeathTest, UnsupportedEncodingEndsWithStatusOne) {
  // Encoding 5 is unsupported and ends the process with status 1; the empty pattern accepts any
  // output.
  EXPECT_EXIT(string::load(nullptr, 0, nullptr, 5), ::testing::ExitedWithCode(1),
              "");
}

}  // namespace
}  // namespace zel::test

namespace zel::test {
namespace {

TEST_F(StringTest, MoveCharsInsertsAtTheTargetsHead) {
  Cell* source = str("abcd");
  Cell* target = str("XY");
  target->data1 = 1;
  // Two characters leave the source's head and go in at the target's index 1, between "X" and "Y".
  string::move_chars(source, target, 2);
  EXPECT_EQ(text(*source), "cd");
  // The head is reset to 0 so the text check covers the whole target.
  target->data1 = 0;
  EXPECT_EQ(text(*target), "XabY");
}

TEST_F(StringTest, CopyWidenedIntoANewBuffer) {
  Cell* s = str("abc\xC3\xA9");
  // The series is switched to the returned buffer at unit 4, and its text now starts one character
  // in, at "b".
  const addr_t b = string::copy_widened(buffer_of(s), 0, 64, 4, 1, 0, 0, false);
  EXPECT_EQ(memory::buffer_of(s->data2), b);
  EXPECT_EQ(unit_of(*s), 4u);
  EXPECT_EQ(text(*s), "bc\xC3\xA9");
}

TEST_F(StringTest, ExchangeBlocksLeavesTheGapForTheCaller) {
  Cell* s = str("abcXYZ____");
  const addr_t start = memory::series_of(s->data2)->offset;
  // The two three-character blocks change places with a two-character gap between them: "XYZ" ends
  // up at 0 and "abc" at 5, and the two characters in between are left to the caller.
  string::exchange_blocks(start, 3, start + 3, 3, 2);
  EXPECT_EQ(text(*s).substr(0, 3), "XYZ");
  EXPECT_EQ(text(*s).substr(5, 3), "abc");
}

}  // namespace
}  // namespace zel::test
