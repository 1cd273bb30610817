// The natives table: its order and size, and an empty slot answering with a clean error.
#include "datatypes/natives.h"

#include <cstring>

#include "eval_fixture.h"

namespace zel::test {
namespace {

using NativesTable = Eval;

// After init, apply at index 107 is the last case and sits just below next_free, 108; the
// refinement counts must match each native's spec.
TEST_F(NativesTable, HoldsTheNativesInIndexOrder) {
  natives::init();
  EXPECT_EQ(natives::table.next_free, 108);
  struct Case {
    i32 index;
    const char* name;
    i32 refinements;
  };
  const Case cases[] = {{1, "if", 0}, {14, "func", 0}, {20, "do", 4}, {70, "try", 2},
                        {77, "break", 1}, {82, "catch", 1}, {96, "now", 10}, {107, "apply", 2}};
  for (const Case& c : cases) {
    EXPECT_STREQ(natives::kInfo[c.index - 1].name, c.name);
    EXPECT_EQ(natives::kInfo[c.index - 1].refinements, c.refinements);
  }
}

TEST_F(NativesTable, AnEmptyEntryRaisesNotDone) {
  // The array starts with -1 and the rest is zero; an empty slot raises not-done whatever it is
  // given.
  const i32 none[16] = {-1};
  // An index past the table and index 0 both give an entry that raises not-done instead of calling
  // a native.
  EXPECT_TRUE(raises([&] { natives::entry(119)(false, none); }, ErrorCategory::internal,
                     internal_error::not_done));
  EXPECT_TRUE(raises([&] { natives::entry(0)(false, none); }, ErrorCategory::internal,
                     internal_error::not_done));
}

}  // namespace
}  // namespace zel::test
