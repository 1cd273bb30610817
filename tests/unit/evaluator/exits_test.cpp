// Non-local exits and the state they leave below the language: the value stack as deep as
// before, no exit code pending, no catch frame left recorded. (Where each exit lands is in the
// script tables, tests/zel/eval/loops-test.zel and control-test.zel.)
#include "value_natives_fixture.h"

namespace zel::test {
namespace {

using Exits = ValueNatives;

Cell blkv(std::initializer_list<Cell> values) { return *code(values); }

TEST_F(Exits, ExitsWithoutTargetRaiseAndLeaveTheStackAsItWas) {
  Cell* b = code({w("break")});
  const i32 before = stack::size();
  EXPECT_TRUE(raises([&] { eval(b); }, ErrorCategory::throw_, throw_error::break_));
  EXPECT_TRUE(raises([] { eval(code({w("return"), i(1)})); }, ErrorCategory::throw_,
                     throw_error::return_));
  EXPECT_TRUE(raises([] { eval(code({w("throw"), i(1)})); }, ErrorCategory::throw_,
                     throw_error::throw_));
  EXPECT_EQ(stack::size(), before);
  EXPECT_EQ(stack::pending(), 0u);
}

// An exit that a loop's condition turns into an error, and a return that crosses a loop, leave
// no exit code behind for the next loop to see.
TEST_F(Exits, ExitsEndedByLoopsLeaveNothingPending) {
  for (const char* exit : {"break", "continue"}) {
    EXPECT_TRUE(raises(
        [&] {
          eval(code({w("while"), blkv({w(exit)}), blkv({})}));
        },
        ErrorCategory::throw_, throw_error::while_cond));
    EXPECT_EQ(stack::pending(), 0u) << exit;
  }
  Cell* body = code({w("foreach"), w("v"), w("x"), blkv({w("return"), w("v")}), i(0)});
  eval_harness::set_global("f", eval_harness::make_function(code({w("x")}), body));
  EXPECT_EQ(eval(code({w("f"), blkv({i(5)})})).data2, 5u);
  EXPECT_EQ(stack::pending(), 0u);
}

TEST_F(Exits, ACatchLeftByAThrowIsNoLongerRecorded) {
  Cell* named = code({path({w("throw"), w("name")}), i(7), lw("a")});
  Cell* inner = code({path({w("catch"), w("name")}), *named, lw("b"), i(99)});
  EXPECT_EQ(eval(code({path({w("catch"), w("name")}), *inner, lw("a")})).data2, 7u);
  EXPECT_EQ(eval(code({w("catch"), *code({w("loop"), i(3), *code({w("throw"), i(3)})})})).data2,
            3u);
  EXPECT_EQ(stack::record.throw_frame, nullptr);
}

}  // namespace
}  // namespace zel::test
