// recycle and the collector's state, which Zel code cannot read: /off switches collection off,
// a plain recycle still runs one cycle (and answers the memory in use), /on switches it back.
// (The host natives' answers are in tests/zel/host/.)
#include "eval_fixture.h"
#include "runtime/collector.h"

namespace zel::test {
namespace {

using Recycle = Eval;

TEST_F(Recycle, RunsACycleEvenWhenSwitchedOff) {
  eval_harness::define("recycle", TYPE_NATIVE, 105,
                       code({word("on", TYPE_REFINEMENT), word("off", TYPE_REFINEMENT)}));
  const Cell off = eval(code({path({w("recycle"), w("off")})}));
  EXPECT_EQ(type_of(&off), TYPE_UNSET);
  EXPECT_FALSE(collector::state.active);
  const u32 cycles = collector::state.stats.cycles;
  const Cell in_use = eval(code({w("recycle")}));
  ASSERT_EQ(type_of(&in_use), TYPE_INTEGER);
  EXPECT_GT(static_cast<i32>(in_use.data2), 0);
  EXPECT_EQ(collector::state.stats.cycles, cycles + 1);
  const Cell on = eval(code({path({w("recycle"), w("on")})}));
  EXPECT_EQ(type_of(&on), TYPE_UNSET);
  EXPECT_TRUE(collector::state.active);
}

}  // namespace
}  // namespace zel::test
