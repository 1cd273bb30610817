// The node marks kept beside the arena: they end with every cycle, also when their stamps run
// out and the map is cleared, and marks set outside a cycle hold until taken back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "heap_fixture.h"
#include "runtime/collector.h"

namespace zel::test {
namespace {

using CollectorMarks = Heap;

// More cycles than there are stamps: each frees the garbage made before it and keeps the live
// strings, so no mark of an earlier cycle is ever taken for one of the current cycle.
TEST_F(CollectorMarks, MarksEndWithEveryCycleThroughTheStampsRunningOut) {
  collector::state.compact_node_frames = false;
  Cell live = make_block(8);
  const CellRoot keep(live);
  for (int i = 0; i < 8; ++i) append(live, make_string("live " + std::to_string(i)));
  for (int cycle = 0; cycle < 600; ++cycle) {
    std::vector<u32> garbage;
    for (int i = 0; i < 4; ++i) garbage.push_back(make_string("garbage").data2);
    collector::do_cycle();
    SCOPED_TRACE(testing::Message() << "cycle " << cycle);
    for (const u32 node : garbage) ASSERT_TRUE(node_free(node));
    for (int i = 0; i < 8; ++i) {
      ASSERT_TRUE(node_ok(at(live, i).data2));
      ASSERT_EQ(text_of(at(live, i)), "live " + std::to_string(i));
    }
    ASSERT_FALSE(marked(at(live, 0).data2)) << "marks end with the cycle";
  }
}

// Marking outside a cycle (as hooks and tests do) marks through the map alone; the mark holds
// until it is taken back or a cycle ends.
TEST_F(CollectorMarks, AMarkHoldsUntilUnmarkedOrTheCycleEnds) {
  Cell s = make_string("marked");
  const CellRoot keep(s);
  EXPECT_FALSE(marked(s.data2));
  EXPECT_TRUE(collector::mark_node(&s.data2));
  EXPECT_FALSE(collector::mark_node(&s.data2)) << "marked already";
  EXPECT_TRUE(marked(s.data2));
  collector::unmark_node(s.data2);
  EXPECT_FALSE(marked(s.data2));
  collector::do_cycle();
  EXPECT_FALSE(marked(s.data2));
  EXPECT_TRUE(node_ok(s.data2));
}

}  // namespace
}  // namespace zel::test
