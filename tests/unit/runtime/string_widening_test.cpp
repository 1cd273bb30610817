/*
 * Checks widen_to and the named widen_1_4 and widen_2_4, which rewrite a string buffer's code
 * points into a wider unit. Each case builds a buffer with 16 bytes of room, widens it, then
 * checks the unit, the code points, a kept flag, the room left and whether the data moved to a new
 * address. Narrowing leaves a buffer as it is, and an unknown unit ends the process.
 */
#include "runtime/string_widening.h"

#include "string_text_fixture.h"

namespace zel::testing_text {
namespace {

using StringWidening = StringText;

struct WidenCase {
  u32 from, to;
  i32 count;    // code points stored
  bool moves;   // the 16-byte data area is too small for count x to + to
};

// E.g. 1 to 2 with 7 code points needs 7x2+2 = 16 bytes, which fits; with 8 it needs 18, so the
// data moves.
TEST_F(StringWidening, RewritesEveryUnitAndGrowsOnlyWhenNeeded) {
  const WidenCase cases[] = {
      {1, 2, 0, false}, {1, 2, 7, false}, {1, 2, 8, true},  {1, 2, 16, true},
      {1, 4, 3, false}, {1, 4, 4, true},  {2, 4, 3, false}, {2, 4, 4, true}, {2, 4, 8, true},
  };
  for (const WidenCase& c : cases) {
    CodePoints cps;
    // Starting at F0 or FF00, each of up to 16 values still fits the source unit.
    for (i32 i = 0; i < c.count; ++i) cps.push_back(c.from == 1 ? 0xF0u + i : 0xFF00u + i);
    const addr_t node = make_buffer(cps, c.from, 16 / static_cast<i32>(c.from));
    memory::set_series_flags(node, series_flag::owned);
    // buffer_of gives the data address; comparing it before and after shows whether the data
    // moved.
    const addr_t before = memory::buffer_of(node);
    const addr_t after = unicode::widen_to(before, c.to);
    const auto label = ::testing::Message() << c.from << "->" << c.to << " x" << c.count;
    EXPECT_EQ(after, memory::buffer_of(node)) << label;
    EXPECT_EQ(after != before, c.moves) << label;
    EXPECT_EQ(unit_of(node), c.to) << label;
    EXPECT_TRUE(memory::series_of(node)->flags & series_flag::owned) << label;
    EXPECT_EQ(codepoints(node), cps) << label;
    const i32 to = static_cast<i32>(c.to);
    // After widening there is room for one more unit beyond the code points.
    EXPECT_GE(memory::series_of(node)->size, c.count * to + to) << label;
  }
}

TEST_F(StringWidening, NamedWideningsAndNoNarrowing) {
  const addr_t a = make_buffer({0x41, 0xFF}, 1);
  unicode::widen_1_4(memory::buffer_of(a));
  EXPECT_EQ(unit_of(a), 4u);
  EXPECT_EQ(codepoints(a), (CodePoints{0x41, 0xFF}));
  const addr_t b = make_buffer({0x100}, 2);
  unicode::widen_2_4(memory::buffer_of(b));
  EXPECT_EQ(unit_of(b), 4u);
  const addr_t c = make_buffer({0x10000}, 4);
  // Asking for a narrower unit answers the same buffer and leaves unit 4 as it was.
  EXPECT_EQ(unicode::widen_to(memory::buffer_of(c), 2), memory::buffer_of(c));
  EXPECT_EQ(unit_of(c), 4u);
}

TEST_F(StringWidening, AUnitOtherThanOneTwoOrFourIsRuntimeError101) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Unit 8 is neither 1, 2 nor 4.
  const addr_t node = memory::alloc_series(4, 8, 0);
  EXPECT_EXIT(unicode::widen_to(memory::buffer_of(node), 4), ::testing::ExitedWithCode(101), "");
}

}  // namespace
}  // namespace zel::testing_text
