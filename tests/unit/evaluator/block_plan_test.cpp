// Block plans made before a word they call held a function: once the word holds one, its op is
// decoded again as the call it now is, and the call answers what the walker answers.
#include "evaluator/block_plan.h"
#include "runtime/collector.h"
#include "tests/unit/booted_fixture.h"

namespace zel::test {
namespace {

// The test looks at plans between evaluations, and every collection drops them: under the
// collector's stress mode (a collection at every allocation) it runs with that mode off.
class LateDefinitions : public Booted {
 protected:
  void SetUp() override {
    Booted::SetUp();
    stress_ = std::exchange(collector::state.stress, false);
  }
  void TearDown() override {
    collector::state.stress = stress_;
    Booted::TearDown();
  }

 private:
  bool stress_ = false;
};

// The op the plan of `block` holds for its cell at `offset` from the block's index, or null when
// the block has no plan.
const interpreter::plan::Op* op_of(const Cell& block, i32 offset) {
  interpreter::plan::Plan* p = interpreter::plan::find(&block);
  return p == nullptr ? nullptr
                      : interpreter::plan::op_at(*p, static_cast<i32>(block.data1) + offset);
}

TEST_F(LateDefinitions, AWordComingToHoldAFunctionTakesThePlannedCall) {
  struct Case {
    const char* definition;  // what late-g comes to hold
    const char* result;      // late-r after the block ran with it
  };
  const Case cases[] = {
      {"late-g: func [x [integer!]] [x * 2]", "6"},
      {"late-g: :negate", "-3"},
      {"late-g: func [x] [either x > 1 [x - 1] [0]]", "2"},
  };
  for (const Case& c : cases) {
    // a collection first, so that none drops the plan before it is looked at
    const Cell block =
        eval("recycle late-g: 0 late-b: [late-r: late-g 3] do late-b do late-b late-b");
    const interpreter::plan::Op* op = op_of(block, 1);
    ASSERT_NE(op, nullptr) << c.definition;
    EXPECT_EQ(op->kind, interpreter::plan::VALUE_WORD) << c.definition;
    EXPECT_EQ(eval_mold((std::string(c.definition) + " do late-b late-r").c_str()), c.result);
    op = op_of(block, 1);
    ASSERT_NE(op, nullptr) << c.definition;
    EXPECT_EQ(op->kind, interpreter::plan::CALL) << c.definition;
    // the planned call from then on, and a word holding a plain value again goes back to the walker
    EXPECT_EQ(eval_mold("do late-b late-r"), c.result);
    EXPECT_EQ(eval_mold("late-g: 7 do late-b late-r"), "7");
  }
}

}  // namespace
}  // namespace zel::test
