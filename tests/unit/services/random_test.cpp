/*
 * These tests check a single global generator. init seeds it with kStartSeed, next returns
 * non-negative 31-bit values, and seed restarts the sequence from any seed. int_ maps a draw onto
 * 1..n, or onto -1..n for a negative n, and its first argument switches to secure_next. The state
 * is shared by every test, so each test seeds before it draws.
 */
#include <gtest/gtest.h>

#include <vector>

#include "services/random.h"

namespace zel {
namespace {

// Each call to next advances the shared state, so the vector holds n consecutive outputs.
std::vector<std::int32_t> draws(int n) {
  std::vector<std::int32_t> out;
  for (int i = 0; i < n; ++i) out.push_back(random::next());
  return out;
}

TEST(RandomGenerator, StartSeedSequenceIncludingRegeneration) {
  random::init();
  // 626 draws reach the two outputs on either side of the state regeneration.
  const std::vector<std::int32_t> d = draws(626);
  EXPECT_EQ(d[0], 1573102752);
  EXPECT_EQ(d[1], 2054623780);
  EXPECT_EQ(d[2], 1026451266);
  EXPECT_EQ(d[624], 299300835) << "output 625, the first after regeneration";
  EXPECT_EQ(d[625], 1547650282);
  random::seed(random::kStartSeed);
  EXPECT_EQ(random::next(), 1573102752) << "reseeding restarts the sequence";
}

TEST(RandomGenerator, SeedOne) {
  random::seed(1);
  EXPECT_EQ(draws(3), (std::vector<std::int32_t>{4194449, 1284266036, 226251983}));
}

TEST(RandomGenerator, OutputsNeverUseBit31) {
  // A seed with many high bits set still never yields a negative value over 100000 draws.
  random::seed(0xDEADBEEF);
  for (int i = 0; i < 100000; ++i) ASSERT_GE(random::next(), 0);
}

TEST(RandomInt, DiceFromStartSeed) {
  random::init();
  std::vector<std::int32_t> rolls;
  // With the same start seed the rolls are fixed, so any change to how int_ maps draws shows up
  // here.
  for (int i = 0; i < 5; ++i) rolls.push_back(*random::int_(false, 6));
  EXPECT_EQ(rolls, (std::vector<std::int32_t>{1, 5, 1, 5, 5}));
}

TEST(RandomInt, BoundsAndDrawCounts) {
  random::init();
  // n = 0 returns 0 at once; n = ±1 still uses one draw, as the next() checks show.
  EXPECT_EQ(random::int_(false, 0), 0);
  EXPECT_EQ(random::next(), 1573102752) << "n = 0 draws nothing";
  random::init();
  EXPECT_EQ(random::int_(false, 1), 1);
  EXPECT_EQ(random::next(), 2054623780) << "n = 1 consumes exactly one draw";
  EXPECT_EQ(random::int_(false, -1), -1);
  random::init();
  // For INT32_MIN every 31-bit draw fits, so the result is -1 minus the draw: -1 - 1573102752 =
  // -1573102753.
  EXPECT_EQ(random::int_(false, INT32_MIN), -1 - 1573102752) << "no rejection for the minimum";
  random::seed(5);
  for (int i = 0; i < 2000; ++i) {
    const std::int32_t up = *random::int_(false, 10);
    const std::int32_t down = *random::int_(false, -10);
    ASSERT_TRUE(up >= 1 && up <= 10) << up;
    ASSERT_TRUE(down <= -1 && down >= -10) << down;
    // The widest positive bound still gives at least 1.
    ASSERT_GE(*random::int_(false, INT32_MAX), 1);
  }
}

TEST(RandomInt, SecureDrawsStayInRange) {
  bool saw_high = false;
  for (int i = 0; i < 200; ++i) {
    const std::optional<std::int32_t> s = random::secure_next();
    ASSERT_TRUE(s.has_value());
    ASSERT_GE(*s, 0);
    // The chance that bit 30 is clear in 200 uniform draws is 2^-200, so saw_high catches a source
    // that never sets it.
    saw_high = saw_high || *s >= (1 << 30);
    const std::optional<std::int32_t> r = random::int_(true, 3);
    ASSERT_TRUE(r.has_value());
    ASSERT_TRUE(*r >= 1 && *r <= 3);
  }
  EXPECT_TRUE(saw_high) << "bit 30 set in none of 200 secure draws";
}

}  // namespace
}  // namespace zel
