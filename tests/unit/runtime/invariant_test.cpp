// ZEL_ASSERT: on in Debug and sanitizer builds (a failure names the condition and aborts),
// compiled out in Release (the condition is not evaluated).
#include "runtime/invariant.h"

#include <gtest/gtest.h>

namespace zel {
namespace {

#if defined(NDEBUG) && !defined(ZEL_CHECKS)
TEST(Invariant, CompiledOutInRelease) {
  int evaluated = 0;
  ZEL_ASSERT(++evaluated == 0);
  EXPECT_EQ(evaluated, 0);
}
#else
TEST(InvariantDeathTest, AFailureNamesTheConditionAndAborts) {
  int evaluated = 0;
  ZEL_ASSERT(++evaluated == 1);
  EXPECT_EQ(evaluated, 1);
  EXPECT_DEATH(ZEL_ASSERT(evaluated == 2),
               "invariant_test.cpp:[0-9]+: invariant failed: evaluated == 2");
}
#endif

}  // namespace
}  // namespace zel
