/*
 * Checks the loaders that turn UTF-8 or UTF-16 bytes into string buffers: into a new buffer, into
 * an existing string cell, and in place over the bytes' own buffer. Each test builds input bytes,
 * runs a loader and reads the result back through the fixture's codepoints and unit_of helpers, so
 * a result is judged by its code points and by the unit width chosen for them. The cases pin down
 * the unit chosen, the skipped leading byte-order mark, optional CR/LF folding and the bytes left
 * over by a cut sequence. Refused input is checked either as a caught FiredError or as a process
 * exit.
 */
#include "runtime/string_loading.h"

#include "runtime/fire.h"
#include "runtime/roots.h"
#include "runtime/string_encoding.h"
#include "runtime/unicode_errors.h"
#include "string_text_fixture.h"

namespace zel::testing_text {
namespace {

using StringLoading = StringText;

// One load_utf8 case: input bytes, whether line ends are folded, and the code points, unit and
// leftover count expected.
struct Utf8LoadCase {
  Bytes in;
  bool crlf;
  CodePoints expected;
  u32 unit;
  // Bytes of a sequence cut off by the end of input, e.g. 3 for the trailing F0 9F 98; those bytes
  // yield no code point.
  i32 leftover;  // -7: not written
};

// The unit follows the widest code point: E9 fits 1 byte, 20AC needs 2, 1F600 needs 4, and a mix
// of all takes 4. The lenient C0 80 and ED A0 80 still decode, to 0 and D800.
TEST_F(StringLoading, Utf8IntoNewBuffersTakesTheSmallestUnit) {
  // With crlf set, both CR LF and a lone CR, even as the last byte, become one LF; without it
  // every byte passes through.
  const Utf8LoadCase cases[] = {
      {{}, false, {}, 1, -7},
      {{0xC3, 0xA9}, false, {0xE9}, 1, -7},
      {{0xE2, 0x82, 0xAC}, false, {0x20AC}, 2, -7},
      {{0xF0, 0x9F, 0x98, 0x80}, false, {0x1F600}, 4, -7},
      {{0x41, 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80, 0x42}, false,
       {0x41, 0xE9, 0x20AC, 0x1F600, 0x42}, 4, -7},
      {{0xC0, 0x80, 0xED, 0xA0, 0x80}, false, {0x00, 0xD800}, 2, -7},  // lenient forms
      {{0xEF, 0xBB, 0xBF}, false, {}, 1, -7},
      {{0xEF, 0xBB, 0xBF, 0x41}, false, {0x41}, 1, -7},
      {{0x41, 0xEF, 0xBB, 0xBF}, false, {0x41, 0xFEFF}, 2, -7},  // only a leading mark is skipped
      {{0x41, 0x0D, 0x0A, 0x42, 0x0D, 0x43}, true, {0x41, 0x0A, 0x42, 0x0A, 0x43}, 1, -7},
      {{0x41, 0x0D, 0x0A, 0x42, 0x0D, 0x43}, false, {0x41, 0x0D, 0x0A, 0x42, 0x0D, 0x43}, 1, -7},
      {{0x41, 0x0D}, true, {0x41, 0x0A}, 1, -7},
      {{0xE2, 0x82}, false, {}, 1, 2},
      {{0x41, 0xC3, 0xA9, 0xF0, 0x9F, 0x98}, false, {0x41, 0xE9}, 1, 3},
  };
  for (const Utf8LoadCase& c : cases) {
    // Reset before each call so a count written by one case cannot carry over to the next.
    i32 leftover = -7;
    const addr_t node = unicode::load_utf8(c.in.data(), static_cast<i32>(c.in.size()), 0,
                                           &leftover, c.crlf);
    EXPECT_EQ(codepoints(node), c.expected) << ::testing::PrintToString(c.in);
    EXPECT_EQ(unit_of(node), c.unit) << ::testing::PrintToString(c.in);
    EXPECT_EQ(leftover, c.leftover) << ::testing::PrintToString(c.in);
  }
}

// ASCII is taken in runs eight bytes at a time: a carriage return or a wider char at any
// position of a longer text, alone or next to another, must still end its run there.
TEST_F(StringLoading, Utf8RunsEndAtEveryPosition) {
  // Both modes run, since folding changes how many code points the inserted bytes yield.
  for (const bool crlf : {false, true}) {
    // Twenty letters with the inner bytes placed before each one, so they fall at every offset of
    // an eight-byte run.
    for (i32 at = 0; at < 20; ++at) {
      for (const Bytes& inner : {Bytes{0x0D}, Bytes{0x0D, 0x0A}, Bytes{0xC3, 0xA9, 0x0D}}) {
        Bytes in;
        CodePoints expected;
        for (i32 i = 0; i < 20; ++i) {
          if (i == at) {
            in.insert(in.end(), inner.begin(), inner.end());
            if (inner[0] == 0xC3) expected.push_back(0xE9);
            // A lone CR gives LF when folding and CR otherwise; for CR LF with folding nothing is
            // pushed here and the single LF below stands for the pair.
            if (!crlf || inner.size() != 2) expected.push_back(crlf ? 0x0A : 0x0D);
            if (inner.size() == 2) expected.push_back(0x0A);
          }
          in.push_back(static_cast<u8>('a' + i));
          expected.push_back('a' + i);
        }
        const addr_t node =
            unicode::load_utf8(in.data(), static_cast<i32>(in.size()), 0, nullptr, crlf);
        EXPECT_EQ(codepoints(node), expected) << crlf << ' ' << at << ' ' << inner.size();
      }
    }
  }
}

TEST_F(StringLoading, Utf8WideningMidwayKeepsWhatWasLoaded) {
  Bytes in;
  CodePoints expected;
  // 300 single-byte letters come first, so widening happens well after loading has started.
  for (int i = 0; i < 300; ++i) {
    in.push_back(static_cast<u8>('a' + i % 26));
    expected.push_back('a' + i % 26);
  }
  // In turn FF still fits unit 1, 100 forces unit 2 and 10000 forces unit 4, each followed by 50
  // z's, so every earlier code point must survive two widenings.
  for (const auto& [seq, cp] : {std::pair<Bytes, u32>{{0xC3, 0xBF}, 0xFF},
                                {{0xC4, 0x80}, 0x100}, {{0xF0, 0x90, 0x80, 0x80}, 0x10000}}) {
    in.insert(in.end(), seq.begin(), seq.end());
    expected.push_back(cp);
    for (int i = 0; i < 50; ++i) {
      in.push_back('z');
      expected.push_back('z');
    }
  }
  const addr_t node = unicode::load_utf8_new(in.data(), static_cast<i32>(in.size()));
  EXPECT_EQ(unit_of(node), 4u);
  EXPECT_EQ(codepoints(node), expected);
}

TEST_F(StringLoading, Utf8InvalidInputRaises) {
  // A stray continuation byte 80 between two letters; the error is fired as a FiredError, not
  // returned.
  const Bytes in = {0x41, 0x80, 0x41};
  try {
    unicode::load_utf8_new(in.data(), 3);
    ADD_FAILURE() << "no error";
  } catch (const FiredError& e) {
    EXPECT_EQ(e.category, ErrorCategory::access);
    EXPECT_EQ(e.id, access_error::invalid_utf8);
  }
}

TEST_F(StringLoading, Utf8IntoAValueReplacesItsContent) {
  // Three code points at unit 2 with head 1; the cell's data2 is the buffer node the load must
  // reuse.
  Cell value = make_string({0x100, 0x101, 0x102}, 2, 1);
  const CellRoot keep(value);
  const addr_t node = value.data2;
  const Bytes small = {0x61, 0x62};
  // The load answers the same node it reached through the cell.
  EXPECT_EQ(unicode::load_utf8_into(small.data(), 2, &value, nullptr), node);
  EXPECT_EQ(codepoints(node), (CodePoints{0x61, 0x62}));
  EXPECT_EQ(unit_of(node), 2u) << "the target keeps its unit";
  // 100 bytes exceed the three code points the buffer was made for, so it must grow while staying
  // the same node.
  const Bytes large(100, 0x78);
  EXPECT_EQ(unicode::load_utf8_into(large.data(), 100, &value, nullptr), node);
  EXPECT_EQ(codepoints(node), CodePoints(100, 0x78));
  // Each pass refills the target with 100 x's first, so the emptying is seen from a full buffer; a
  // zero and a negative length both count as no text.
  for (const i32 nothing : {0, -4}) {
    unicode::load_utf8_into(large.data(), 100, &value, nullptr);
    EXPECT_EQ(unicode::load_utf8_into(large.data(), nothing, &value, nullptr), node);
    EXPECT_TRUE(codepoints(node).empty()) << "loading no text empties the target, " << nothing;
  }
}

TEST_F(StringLoading, Utf8FromBytesInsideASeries) {
  const addr_t bytes = memory::alloc_bytes(4);
  SeriesBuffer* s = memory::series_of(bytes);
  const u8 text[] = {0xE2, 0x82, 0xAC, 0x41};
  // The bytes are written at the series' offset and tail is moved past them by hand, marking the
  // used end.
  std::copy_n(text, 4, arena::at(s->offset));
  s->tail = s->offset + 4;
  const addr_t node = unicode::load_utf8_new(arena::at(memory::series_of(bytes)->offset), 4);
  EXPECT_EQ(codepoints(node), (CodePoints{0x20AC, 0x41}));
}

// The bytes stored in a new unit-1 buffer of room for them, loaded where they lie.
addr_t loaded_in_place(const Bytes& in) {
  const i32 n = static_cast<i32>(in.size());
  // At least one unit of room, so an empty input still gets a buffer.
  const addr_t node = memory::alloc_series(std::max(n, 1), 1, 0);
  std::copy(in.begin(), in.end(), arena::at(memory::series_of(node)->offset));
  return unicode::load_utf8_in_place(node, n);
}

// A load in place gives what a load into a new buffer gives, whether the text stays in the
// buffer (up to FFh: shifted back over multi-byte sequences and a byte-order mark) or is widened
// partway (the rest then comes from a copy); a sequence cut by the end stops it.
TEST_F(StringLoading, Utf8InPlaceLoadsAsANewBufferWould) {
  Bytes long_wide(200, 0x61);
  // 200 a's then E9, 20AC, b, FF: the text fits unit 1 until the euro sign forces a widening after
  // 201 code points.
  for (const u8 b : {0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0x62, 0xC3, 0xBF}) long_wide.push_back(b);
  // The fifth input puts two-byte sequences on both sides of nine ASCII bytes, more than one
  // eight-byte run; the last three end with a cut sequence.
  const Bytes inputs[] = {
      {},
      {0x41, 0x42, 0x0A, 0x43},
      {0xEF, 0xBB, 0xBF},
      {0xEF, 0xBB, 0xBF, 0x41, 0xC3, 0xA9, 0x42},
      {0x41, 0xC3, 0xA9, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0xC3, 0xBF},
      {0x41, 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80, 0x42},
      {0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80, 0xC3, 0xA9},
      {0x41, 0x0D, 0x0A, 0x42, 0x0D},  // a load in place never changes line ends
      {0xE2, 0x82},
      {0x41, 0xC3, 0xA9, 0xF0, 0x9F, 0x98},
      {0x41, 0xE2, 0x82, 0xAC, 0xC3},
      long_wide,
  };
  for (const Bytes& in : inputs) {
    // The new-buffer load is the reference result, held in a NodeRoot across the in-place load.
    addr_t expected = unicode::load_utf8_new(in.data(), static_cast<i32>(in.size()));
    const NodeRoot keep(expected);
    const addr_t node = loaded_in_place(in);
    EXPECT_EQ(codepoints(node), codepoints(expected)) << ::testing::PrintToString(in);
    // Units must match too, so the in-place path has to widen exactly where the new-buffer path
    // would.
    EXPECT_EQ(unit_of(node), unit_of(expected)) << ::testing::PrintToString(in);
  }
}

TEST_F(StringLoading, Utf8InPlaceInvalidInputRaisesWithItsBytes) {
  // Each input is paired with the bytes its error carries, from the refused byte to the end of
  // these short inputs.
  const std::pair<Bytes, Bytes> cases[] = {
      {{0x41, 0xC3, 0xA9, 0x80, 0x41}, {0x80, 0x41}},  // found while shifting back
      {{0xE2, 0x82, 0xAC, 0xFF}, {0xFF}},              // found after widening
  };
  for (const auto& [in, refused] : cases) {
    try {
      loaded_in_place(in);
      ADD_FAILURE() << "no error for " << ::testing::PrintToString(in);
    } catch (const FiredError& e) {
      EXPECT_EQ(e.category, ErrorCategory::access);
      EXPECT_EQ(e.id, access_error::invalid_utf8);
      // The error's first argument holds a series whose used bytes, offset to tail, are the
      // refused ones.
      const SeriesBuffer* b = memory::series_of(e.args[0].data2);
      EXPECT_EQ(Bytes(arena::at(b->offset), arena::at(b->tail)), refused);
    }
  }
}

// Lays each 16-bit unit out low byte first, the order load_utf16 reads.
Bytes utf16le(const std::vector<u16>& units) {
  Bytes out;
  for (u16 u : units) {
    out.push_back(static_cast<u8>(u));
    out.push_back(static_cast<u8>(u >> 8));
  }
  return out;
}

struct Utf16LoadCase {
  std::vector<u16> in;
  bool crlf;
  CodePoints expected;
  u32 unit;
};

// Unlike the UTF-8 loader, an empty text gets unit 2, and text with nothing above FF gets unit 1;
// a surrogate pair joins into one code point needing unit 4, and a lone low surrogate is kept as
// DC00 yet still gives unit 4. With folding a CR before LF is dropped, and so is a lone CR.
TEST_F(StringLoading, Utf16TakesTheUnitTheWholeTextNeeds) {
  const Utf16LoadCase cases[] = {
      {{}, false, {}, 2},
      {{0x41, 0xFF}, false, {0x41, 0xFF}, 1},
      {{0x41, 0x100}, false, {0x41, 0x100}, 2},
      {{0x41, 0xD83D, 0xDE00, 0x42}, false, {0x41, 0x1F600, 0x42}, 4},
      {{0xDC00, 0x41}, false, {0xDC00, 0x41}, 4},  // a lone low surrogate is kept
      {{0x41, 0x0D, 0x0A}, true, {0x41, 0x0A}, 1},
      {{0x20AC, 0x0D, 0x0A, 0x0D}, true, {0x20AC, 0x0A}, 2},
      {{0x0D, 0xDBFF, 0xDFFF}, true, {0x10FFFF}, 4},
  };
  for (const Utf16LoadCase& c : cases) {
    const Bytes in = utf16le(c.in);
    // The count is in 16-bit units, not bytes.
    const i32 count = static_cast<i32>(c.in.size());
    const addr_t node = unicode::load_utf16(in.data(), count, nullptr, c.crlf);
    EXPECT_EQ(codepoints(node), c.expected) << ::testing::PrintToString(c.in);
    EXPECT_EQ(unit_of(node), c.unit) << ::testing::PrintToString(c.in);
    // Every buffer from this loader carries kLoadedFromUtf16Flag.
    EXPECT_TRUE(memory::series_of(node)->flags & unicode::kLoadedFromUtf16Flag);
  }
}

TEST_F(StringLoading, Utf16IntoAValueTakesTheTextsUnitAndKeepsOtherFlags) {
  // The target starts at unit 4; forty euro signs need only unit 2, and unlike the UTF-8 load into
  // a value, the target takes the text's unit.
  Cell value = make_string({0x1F600}, 4);
  const CellRoot keep(value);
  // owned is set beforehand so the test can see that the load keeps a flag it does not set itself.
  memory::set_series_flags(value.data2, series_flag::owned);
  const Bytes in = utf16le(std::vector<u16>(40, 0x20AC));
  EXPECT_EQ(unicode::load_utf16(in.data(), 40, &value, false), value.data2);
  EXPECT_EQ(codepoints(value.data2), CodePoints(40, 0x20AC));
  EXPECT_EQ(unit_of(value.data2), 2u);
  EXPECT_TRUE(memory::series_of(value.data2)->flags & series_flag::owned);
}

TEST_F(StringLoading, Utf16FromTheWorkBufferRoundTrips) {
  const CodePoints text = {0x41, 0x0A, 0x20AC, 0x1F600, 0x0A, 0x42};
  Cell value = make_string(text, 4);
  const CellRoot keep(value);
  i32 length = -1;
  // The value is written into its work buffer as UTF-16 and length receives the count; both this
  // call and the load get true, so the line-end handling of one must be undone by the other.
  ASSERT_NE(unicode::to_utf16_part(&value, length, true), nullptr);
  // A null source makes the loader read the value's own work buffer.
  unicode::load_utf16(nullptr, length, &value, true);
  EXPECT_EQ(codepoints(value.data2), text);
}

TEST_F(StringLoading, Utf16FromTheWorkBufferReadsNoFurtherThanIt) {
  Cell value = make_string({}, 1);
  const CellRoot keep(value);
  // The buffer may be larger than the 8 bytes asked for, so the unit count is taken from the
  // series in data3.
  u8* work = unicode::get_work_buffer(&value, 8);
  const i32 units = memory::series_of(value.data3)->size / 2;
  for (i32 i = 0; i < units; ++i) {
    work[2 * i] = 0x61;
    work[2 * i + 1] = 0;
  }
  // Asks for 1000 units more than exist; the load must stop at the work buffer's end and yield
  // only the units written.
  unicode::load_utf16(nullptr, units + 1000, &value, false);
  EXPECT_EQ(codepoints(value.data2), CodePoints(static_cast<size_t>(units), 0x61));
}

TEST_F(StringLoading, Utf16BrokenSurrogateEndsTheProcess) {
  // The threadsafe style runs the death test in a freshly started copy of the test binary.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A high surrogate cut by the end, and one followed by a non-surrogate, both end the process
  // with code 1 rather than raising an error.
  for (const std::vector<u16>& units : {std::vector<u16>{0x41, 0xD800}, {0xD800, 0x41}}) {
    const Bytes in = utf16le(units);
    EXPECT_EXIT(unicode::load_utf16(in.data(), 2, nullptr, false), ::testing::ExitedWithCode(1),
                "");
  }
}

}  // namespace
}  // namespace zel::testing_text
