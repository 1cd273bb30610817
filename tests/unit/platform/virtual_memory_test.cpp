/*
 * Tests for the arena's virtual memory. They check that regions are committed a whole page at a
 * time, that freed runs are reused first fit, and that every region handed out is zero-filled,
 * including reused ones. Released regions are kept committed in a pool up to kRetainedLimit, large
 * regions start on a 2 MiB boundary, and populated side tables live outside the arena. The probe
 * header reports committed and retained byte counts, which the tests compare before and after each
 * step. Some tests switch retain_released off and back on, so pool state carries from test to test
 * within one process.
 */
#include "platform/virtual_memory.h"
#include "platform/virtual_memory_probe.h"

#include <gtest/gtest.h>

#include <vector>

namespace zel {

TEST(VirtualMemory, RegionsAreZeroedAndReusedFirstFit) {
  const u64 before = platform::probe::committed_bytes();
  const addr_t a = platform::allocate_virtual(5000);
  const addr_t b = platform::allocate_virtual(4096);
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  // 5000 bytes round up to two 4096-byte pages and 4096 bytes take one more, so exactly three
  // pages are added.
  EXPECT_EQ(platform::probe::committed_bytes(), before + 3 * 4096);
  EXPECT_EQ(arena::at(a)[4999], 0);
  arena::at(a)[4999] = 7;
  platform::free_virtual(a, 5000);
  platform::free_virtual(b, 4096);
  EXPECT_EQ(platform::probe::committed_bytes(), before);
  const addr_t c = platform::allocate_virtual(8192);
  // Region a held two pages, 8192 bytes, so a request of that size fits in its freed run and first
  // fit hands back the same address.
  EXPECT_EQ(c, a) << "first fit reuses the lowest free run";
  // The 7 written before the free must be gone.
  EXPECT_EQ(arena::at(c)[4999], 0) << "a reused region is zeroed again";
  platform::free_virtual(c, 8192);
}

TEST(VirtualMemory, ReleasedRegionsAreKeptCommittedUpToTheLimit) {
  constexpr u32 kRegion = 4u << 20;
  std::vector<addr_t> regions;
  // Allocates 4 MiB regions until the total passes kRetainedLimit by three regions, so releasing
  // all of them must overflow the pool.
  for (u64 held = 0; held < platform::kRetainedLimit + 3 * u64{kRegion}; held += kRegion) {
    regions.push_back(platform::allocate_virtual(kRegion));
  }
  for (const addr_t r : regions) arena::at(r)[100] = 9;
  for (const addr_t r : regions) platform::free_virtual(r, kRegion);
  EXPECT_LE(platform::probe::retained_bytes(), platform::kRetainedLimit);
  // Together with the line above, this means the pool fills to within one region of the limit but
  // never past it.
  EXPECT_GT(platform::probe::retained_bytes(), platform::kRetainedLimit - kRegion);
  const u64 retained = platform::probe::retained_bytes();
  const addr_t again = platform::allocate_virtual(kRegion);
  // A request of the same size takes a kept region before a fresh run, so the pool shrinks by
  // exactly one region.
  EXPECT_EQ(platform::probe::retained_bytes(), retained - kRegion) << "a kept region comes first";
  EXPECT_EQ(arena::at(again)[100], 0) << "zeroed again";
  platform::free_virtual(again, kRegion);
  EXPECT_EQ(platform::probe::retained_bytes(), retained);
}

TEST(VirtualMemory, RetainingTurnedOffDecommitsEveryRelease) {
  const addr_t kept = platform::allocate_virtual(1u << 20);
  platform::free_virtual(kept, 1u << 20);
  ASSERT_GT(platform::probe::retained_bytes(), 0u);
  // Switching retention off gives the whole pool back at once, not only later releases.
  platform::retain_released(false);
  EXPECT_EQ(platform::probe::retained_bytes(), 0u) << "the regions kept so far are given back";
  const addr_t r = platform::allocate_virtual(1u << 20);
  platform::free_virtual(r, 1u << 20);
  EXPECT_EQ(platform::probe::retained_bytes(), 0u);
  // With no pool, the freed pages are decommitted, so a write through the old address must kill
  // the child process that EXPECT_DEATH runs.
  EXPECT_DEATH(arena::at(r)[10] = 1, "") << "a stale address faults";
  // Turns retention back on, since later tests in this process expect it.
  platform::retain_released(true);
}

TEST(VirtualMemory, LargeRegionsStartOnAHugePageAndLeaveTheGapBeforeThemFree) {
  constexpr u32 kHuge = 2u << 20;
  platform::retain_released(false);  // no kept region: every one below comes from the free runs
  platform::retain_released(true);
  const addr_t small = platform::allocate_virtual(4096);
  const addr_t large = platform::allocate_virtual(3 * kHuge);
  // The 6 MiB region must start on a 2 MiB boundary.
  EXPECT_EQ(large % kHuge, 0u);
  arena::at(large)[3 * kHuge - 1] = 5;
  EXPECT_EQ(arena::at(large)[0], 0) << "zero-filled, written to its last byte";
  const addr_t next = platform::allocate_virtual(4096);
  // A gap only exists if the alignment pushed large past small; in that case the next single page
  // must fill the gap rather than go after large.
  if (large > small + 4096) {
    EXPECT_EQ(next, small + 4096) << "the run skipped for the alignment serves smaller regions";
  }
  for (const addr_t r : {small, next}) platform::free_virtual(r, 4096);
  platform::free_virtual(large, 3 * kHuge);
}

// Side tables outside the arena: zero-filled, writable to their last byte, and each its own.
TEST(VirtualMemory, PopulatedMemoryIsZeroedAndWritable) {
  constexpr u64 kBytes = 5 * 4096 + 100;
  // Five pages plus 100 bytes, so the last byte sits in a sixth page that is only partly used.
  u8* a = platform::allocate_populated(kBytes);
  u8* b = platform::allocate_populated(kBytes);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(a + kBytes <= b || b + kBytes <= a) << "the two overlap";
  // Probes the first byte, the start of the second page and the last byte. Each write into a must
  // leave the same byte of b at zero.
  for (const u64 at : {u64{0}, u64{4096}, kBytes - 1}) {
    EXPECT_EQ(a[at], 0) << at;
    a[at] = 0xA5;
    EXPECT_EQ(b[at], 0) << at;
  }
  EXPECT_EQ(a[kBytes - 1], 0xA5);
}

TEST(VirtualMemory, ExhaustionThrows) {
  // The largest u32 size must raise VirtualMemoryError rather than return an address.
  EXPECT_THROW(platform::allocate_virtual(0xFFFFFFFFu), platform::VirtualMemoryError);
}

}  // namespace zel
