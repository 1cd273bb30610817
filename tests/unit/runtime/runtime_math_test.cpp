// Degree folding for the trigonometric functions and rounding up to a power of two.
#include "runtime/runtime_math.h"

#include <gtest/gtest.h>

namespace zel {
namespace {

TEST(RuntimeMath, DegreesFoldPerFunction) {
  struct Case {
    double degrees;
    i32 mode;
    double folded;
  };
  const Case cases[] = {
      {270, 2, -90}, {135, 0, -45}, {135, 1, 135}, {135, 2, 45},
      {-135, 0, 45}, {-135, 2, -45}, {725, 1, 5},  {-200, 1, 160},
  };
  constexpr double kPi = 3.141592653589793;
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(runtime::degrees_to_radians(c.degrees, c.mode), c.folded * kPi / 180)
        << c.degrees << " mode " << c.mode;
  }
}

TEST(RuntimeMath, RoundTo) {
  EXPECT_EQ(runtime::round_to(0, 16), 0);
  EXPECT_EQ(runtime::round_to(1, 16), 16);
  EXPECT_EQ(runtime::round_to(16, 16), 16);
  EXPECT_EQ(runtime::round_to(17, 8), 24);
}

}  // namespace
}  // namespace zel
