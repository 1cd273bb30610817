// The interpreter's stack discipline: an evaluation, finished or ended by an evaluation error,
// leaves the value stack as deep as it found it and no exit pending. (What the expressions
// answer and which errors they raise is in the script tables, tests/zel/eval/.)
#include "eval_fixture.h"

namespace zel::test {
namespace {

using Interpreter = Eval;

TEST_F(Interpreter, EvaluationLeavesTheStackAsItFoundIt) {
  Cell* finished = code({i(1), w("+"), i(1), i(7)});
  const i32 before = stack::size();
  EXPECT_EQ(eval(finished).data2, 7u);
  EXPECT_EQ(stack::size(), before);

  assign(global("b"), *code({i(1), i(2)}));
  struct Case {
    std::initializer_list<Cell> code;
    int id;
  };
  const Case cases[] = {
      {{w("undefined-thing")}, script_error::no_value},
      {{i(1), sw("x")}, script_error::need_value},
      {{w("+"), i(1)}, script_error::no_op_arg},
      {{w("add"), i(1)}, script_error::no_arg},
      {{w("copy"), i(1)}, script_error::expect_arg},
      {{path({w("copy"), w("part"), w("part")}), w("b"), i(1), i(1)}, script_error::dup_refine},
  };
  for (const Case& c : cases) {
    Cell* b = code(c.code);
    const i32 depth = stack::size();
    EXPECT_TRUE(raises([&] { eval(b); }, ErrorCategory::script, c.id));
    EXPECT_EQ(stack::size(), depth) << c.id;
    EXPECT_EQ(stack::pending(), 0u) << c.id;
  }
}

}  // namespace
}  // namespace zel::test
