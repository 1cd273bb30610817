// A booted system's heap (contexts, word tables, maps, hashes, functions, binaries) collected at
// every allocation while code runs, on each of the collector's paths (collector_paths.h), which
// only heaps larger than the caches take on their own.
#include <gtest/gtest.h>

#include "collector_paths.h"
#include "tests/unit/booted_fixture.h"

namespace zel::test {
namespace {

class CollectedSystem : public Booted, public ::testing::WithParamInterface<CollectorPath> {
 protected:
  void SetUp() override {
    Booted::SetUp();
    take_collector_path(GetParam());
  }
  void TearDown() override {
    collector::state.stress = false;
    restore_collector_path();
    Booted::TearDown();
  }
};

INSTANTIATE_TEST_SUITE_P(Heaps, CollectedSystem, kCollectorPaths, collector_path_name);

TEST_P(CollectedSystem, ValuesSurviveACollectionAtEveryAllocation) {
  collector::state.stress = true;
  const u32 cycles = collector::state.stats.cycles;
  EXPECT_EQ(eval_mold(R"(
    m: make map! [] h: make hash! [] objs: copy [] words: copy []
    repeat i 30 [
      put m i rejoin ["v" i]
      append h reduce [i form i]
      append objs make object! [n: i s: form i f: func [x] [x + n] b: to binary! s]
      append words to word! rejoin ["w" i]
    ]
    reduce [select m 15 select h 7 objs/10/f 1 objs/30/b length? objs last words]
  )"),
            R"(["v15" "7" 11 #{3330} 30 w30])");
  EXPECT_GT(collector::state.stats.cycles - cycles, 500u);
}

}  // namespace
}  // namespace zel::test
