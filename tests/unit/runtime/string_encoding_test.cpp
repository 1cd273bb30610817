/*
 * Tests conversion of string cells to UTF-8 and UTF-16. The part calls copy a range starting at
 * the head into a work buffer reached through the value's data3, end it with a NUL, and can turn
 * each LF into CR LF. write_utf8 and write_utf8_bounded copy into caller memory instead. An
 * invalid code point raises an error for UTF-8 and returns null for UTF-16.
 */
#include "runtime/string_encoding.h"

#include "runtime/fire.h"
#include "runtime/roots.h"
#include "runtime/unicode_errors.h"
#include "string_text_fixture.h"

namespace zel::testing_text {
namespace {

using StringEncoding = StringText;

using Units = std::vector<u16>;

// unit is the storage width per code point, head the start index, and length -1 means up to the
// tail; expected is the bytes out.
struct Utf8Case {
  CodePoints cps;
  u32 unit;
  i32 head, length;
  bool crlf;
  Bytes expected;
};

TEST_F(StringEncoding, Utf8CopiesInTheWorkBuffer) {
  // Length counts code points in, not bytes out: head 0 with length 2 yields 'A' plus the 3-byte
  // euro sign, 4 bytes. A length of 99 is cut at the tail.
  const Utf8Case cases[] = {
      {{0x41, 0xE9, 0x0A}, 1, 0, -1, false, {0x41, 0xC3, 0xA9, 0x0A}},
      {{0x41, 0xE9, 0x0A}, 1, 0, -1, true, {0x41, 0xC3, 0xA9, 0x0D, 0x0A}},
      {{0x0A, 0x0A}, 1, 0, -1, true, {0x0D, 0x0A, 0x0D, 0x0A}},
      {{0x41, 0x20AC, 0x42}, 2, 0, 2, false, {0x41, 0xE2, 0x82, 0xAC}},
      {{0x41, 0x20AC, 0x42}, 2, 1, -1, false, {0xE2, 0x82, 0xAC, 0x42}},
      {{0x41, 0x20AC, 0x42}, 2, 1, 99, false, {0xE2, 0x82, 0xAC, 0x42}},
      {{0x41, 0x20AC, 0x42}, 2, 0, 0, false, {}},
      {{0x1F600, 0x0A, 0x10FFFF}, 4, 0, -1, true,
       {0xF0, 0x9F, 0x98, 0x80, 0x0D, 0x0A, 0xF4, 0x8F, 0xBF, 0xBF}},
      {{0x41}, 1, 5, -1, false, {}},  // head beyond the tail
  };
  for (const Utf8Case& c : cases) {
    Cell value = make_string(c.cps, c.unit, c.head);
    const CellRoot keep(value);
    i32 length = c.length;
    // On return, length holds the number of bytes written.
    const u8* out = unicode::to_utf8_part(&value, length, c.crlf);
    EXPECT_EQ(Bytes(out, out + length), c.expected) << "unit " << c.unit << " head " << c.head;
    // The NUL follows the copy and is not counted in length.
    EXPECT_EQ(out[length], 0);
    const SeriesBuffer* work = memory::series_of(value.data3);
    // The returned pointer is the start of the work buffer.
    EXPECT_EQ(arena::at(work->offset), out);
    EXPECT_GE(work->size, length + 1) << "the copy lies inside the work buffer";
  }
}

TEST_F(StringEncoding, HeadBeyondTheTailIsClampedAndWrittenBack) {
  Cell value = make_string({0x41, 0x42}, 1, 7);
  const CellRoot keep(value);
  i32 length = -1;
  unicode::to_utf8(&value, length);
  // Head 7 lies past the 2-unit tail, so it is clamped to 2 and stored back in data1, leaving
  // nothing to copy.
  EXPECT_EQ(length, 0);
  EXPECT_EQ(value.data1, 2u);
}

TEST_F(StringEncoding, WorkBufferIsKeptAndGrown) {
  Cell value = make_string(CodePoints(3, 0x41), 1);
  const CellRoot keep(value);
  i32 length = -1;
  unicode::to_utf8(&value, length);
  const addr_t work = value.data3;
  ASSERT_NE(work, 0u);
  unicode::to_utf8(&value, length);
  // A second conversion reuses the same work node.
  EXPECT_EQ(value.data3, work);
  const addr_t first = memory::buffer_of(work);
  // Asking for 1000 bytes replaces the buffer behind the same node. The write checks that the new
  // memory is usable.
  u8* big = unicode::get_work_buffer(&value, 1000);
  big[0] = 1;
  EXPECT_EQ(value.data3, work) << "the node stays, the buffer is replaced";
  EXPECT_NE(memory::buffer_of(work), first);
  EXPECT_GE(memory::series_of(work)->size, 1000);
}

TEST_F(StringEncoding, Utf8OfAnInvalidCodePointRaises) {
  Cell value = make_string({0x41, 0x110000}, 4);
  const CellRoot keep(value);
  i32 length = -1;
  try {
    unicode::to_utf8(&value, length);
    ADD_FAILURE() << "no error";
  } catch (const FiredError& e) {
    EXPECT_EQ(e.id, script_error::invalid_char);
    // The error carries the offending code point as its first argument.
    EXPECT_EQ(e.args[0].data2, 0x110000u);
  }
}

TEST_F(StringEncoding, WritingUtf8ToCallerMemory) {
  Cell value = make_string({0x41, 0x20AC}, 2);
  const CellRoot keep(value);
  // -1 copies everything, and a count past the end stops at the end. The NUL is written but not
  // counted in the result. A count of 0 copies nothing.
  struct Case { i32 n; bool nul; Bytes expected; } cases[] = {
      {-1, false, {0x41, 0xE2, 0x82, 0xAC}}, {9, true, {0x41, 0xE2, 0x82, 0xAC, 0x00}},
      {1, true, {0x41, 0x00}}, {0, false, {}}};
  for (const Case& c : cases) {
    Bytes out(8, 0xEE);
    const i32 n = unicode::write_utf8(&value, out.data(), c.n, c.nul);
    EXPECT_EQ(n, static_cast<i32>(c.expected.size()) - (c.nul ? 1 : 0)) << c.n;
    EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<i32>(c.expected.size())), c.expected);
    // The byte after the expected output must keep its 0xEE fill.
    EXPECT_EQ(out[c.expected.size()], 0xEE) << "nothing beyond";
  }
}

TEST_F(StringEncoding, BoundedUtf8NeverPassesTheRoom) {
  Cell value = make_string({0x41, 0x20AC, 0x42}, 2);
  const CellRoot keep(value);
  // Room counts every byte, NUL included, and can cut a multi-byte character. Room 3 writes 'A'
  // and two bytes of the euro sign and returns 3; with a NUL it writes 'A', E2 and the NUL and
  // returns 2. Here n of 0 or -1 copies the whole string. Room 1 with a NUL writes only the NUL,
  // and room 0 or below writes nothing.
  struct Case { i32 room, n; bool nul; Bytes expected; i32 result; } cases[] = {
      {3, -1, false, {0x41, 0xE2, 0x82}, 3},
      {3, 0, true, {0x41, 0xE2, 0x00}, 2},
      {9, 0, true, {0x41, 0xE2, 0x82, 0xAC, 0x42, 0x00}, 5},
      {9, 1, false, {0x41}, 1},
      {1, -1, true, {0x00}, 0},
      {0, -1, true, {}, 0},
      {-3, -1, false, {}, 0},
  };
  for (const Case& c : cases) {
    Bytes out(10, 0xEE);
    EXPECT_EQ(unicode::write_utf8_bounded(&value, out.data(), c.room, c.n, c.nul), c.result)
        << "room " << c.room;
    EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<i32>(c.expected.size())), c.expected)
        << "room " << c.room;
    EXPECT_EQ(out[c.expected.size()], 0xEE) << "room " << c.room;
  }
}

struct Utf16Case {
  CodePoints cps;
  u32 unit;
  i32 length;
  bool crlf;
  Units expected;
};

TEST_F(StringEncoding, Utf16CopiesInTheWorkBuffer) {
  // 8-bit units pass through as is (0xFF). Code points above 0xFFFF become surrogate pairs:
  // 0x10000 gives D800 DC00, and 0x10FFFF gives DBFF DFFF.
  const Utf16Case cases[] = {
      {{0x41, 0x0A, 0xFF}, 1, -1, true, {0x41, 0x0D, 0x0A, 0xFF}},
      {{0x41, 0x0A, 0xFF}, 1, -1, false, {0x41, 0x0A, 0xFF}},
      {{0x41, 0x20AC, 0x0A}, 2, -1, false, {0x41, 0x20AC, 0x0A}},
      {{0x41, 0x20AC, 0x0A}, 2, -1, true, {0x41, 0x20AC, 0x0D, 0x0A}},
      {{0x41, 0x20AC, 0x0A}, 2, 2, true, {0x41, 0x20AC}},
      {{0x10000, 0x0A, 0x10FFFF}, 4, -1, true, {0xD800, 0xDC00, 0x0D, 0x0A, 0xDBFF, 0xDFFF}},
  };
  for (const Utf16Case& c : cases) {
    Cell value = make_string(c.cps, c.unit);
    const CellRoot keep(value);
    i32 length = c.length;
    const u16* out = unicode::to_utf16_part(&value, length, c.crlf);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(Units(out, out + length), c.expected) << "unit " << c.unit;
    EXPECT_EQ(out[length], 0);
    // The buffer size is in bytes: 2 per unit, counting the NUL.
    EXPECT_GE(memory::series_of(value.data3)->size, 2 * (length + 1))
        << "the copy and its NUL lie inside the work buffer";
  }
}

TEST_F(StringEncoding, Utf16OfTheWholeValueWithCrLf) {
  Cell value = make_string({0x61, 0x0A}, 1);
  const CellRoot keep(value);
  // Converts the whole value with LF turned into CR LF, so the NUL lands at index 3.
  const u16* out = unicode::to_utf16(&value);
  EXPECT_EQ(Units(out, out + 4), (Units{0x61, 0x0D, 0x0A, 0x00}));
}

TEST_F(StringEncoding, Utf16OfAnInvalidCodePointIsNull) {
  Cell value = make_string({0x41, 0x110000}, 4);
  const CellRoot keep(value);
  i32 length = -1;
  EXPECT_EQ(unicode::to_utf16_part(&value, length, false), nullptr);
  // On failure, length keeps its input value of -1.
  EXPECT_EQ(length, -1);
}

}  // namespace
}  // namespace zel::testing_text
