// try below the language: an error caught by try leaves the value stack as deep as before, and
// runaway recursion ends in a catchable stack overflow that leaves both stacks usable, on the
// calling thread and on the evaluator's own. (What try answers, and the report texts, are in
// tests/zel/eval/control-test.zel and tests/zel/errors/error-test.zel.)
#include "datatypes/error.h"
#include "evaluator/evaluator_thread.h"
#include "eval_fixture.h"

namespace zel::test {
namespace {

using Try = Eval;

TEST_F(Try, ACaughtErrorLeavesTheStackAsItWas) {
  Cell* b = code({w("try"), *code({i(1), w("+"), w("nothing-here"), i(2)})});
  const i32 before = stack::size();
  const Cell r = eval(b);
  EXPECT_EQ(stack::size(), before);
  EXPECT_EQ(type_of(&r), TYPE_ERROR);
}

TEST_F(Try, StackOverflowIsCaughtAndTheStackStaysUsable) {
  // b: [do b] recurses without end
  Cell* self = code({w("do"), w("b")});
  assign(global("b"), *self);
  Cell* attempt = code({w("try"), *code({w("do"), w("b")})});
  stack::Frame* const frames = stack::get_ctop();
  const auto run = [&] {
    const i32 base = stack::size();
    const Cell r = eval(attempt);
    EXPECT_EQ(stack::size(), base);
    EXPECT_EQ(stack::get_ctop(), frames);
    ASSERT_EQ(type_of(&r), TYPE_ERROR);
    EXPECT_NE(form(r).find("stack overflow"), std::string::npos);
  };
  run();  // on this thread the native depth limit ends it
  interpreter::run_on_evaluator_thread(run);  // on the evaluator's thread the frame stack does
  EXPECT_EQ(static_cast<i32>(eval(code({i(2), w("*"), i(21)})).data2), 42);
}

}  // namespace
}  // namespace zel::test
