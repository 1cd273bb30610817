// try: errors become values, with their report's Where and Near lines; try/all stops exits;
// runaway recursion ends in a catchable stack overflow and leaves the stack usable.
#include "datatypes/error.h"
#include "evaluator/evaluator_thread.h"
#include "eval_fixture.h"

namespace zel::test {
namespace {

using Try = Eval;

Cell path(std::initializer_list<Cell> elements) {
  return Cell{TYPE_PATH, 0, code(elements)->data2, 0};
}

std::string report(const Cell& error) { return form(error); }

TEST_F(Try, AnErrorBecomesTheResultWithWhereAndNear) {
  Cell* b = code({w("try"), *code({i(1), w("+"), w("nothing-here"), i(2)})});
  const i32 before = stack::size();
  const Cell r = eval(b);
  EXPECT_EQ(stack::size(), before);
  ASSERT_EQ(type_of(&r), TYPE_ERROR);
  const std::string text = report(r);
  EXPECT_EQ(text,
            "*** Script Error: nothing-here has no value\n"
            "*** Where: +\n"
            "*** Near : 1 + nothing-here 2");
}

TEST_F(Try, DoOfAnErrorValueRaisesIt) {
  eval(code({sw("e"), w("try"), *code({w("undefined-here")})}));
  EXPECT_TRUE(raises([] { eval(code({w("do"), w("e")})); }, ErrorCategory::script,
                     script_error::no_value));
  const Cell again = eval(code({w("try"), *code({w("do"), w("e")})}));
  ASSERT_EQ(type_of(&again), TYPE_ERROR);
  EXPECT_EQ(report(again).substr(0, 48), "*** Script Error: undefined-here has no value\n**");
}

TEST_F(Try, NoErrorGivesTheBlockValue) {
  EXPECT_EQ(static_cast<i32>(eval(code({w("try"), *code({i(1), w("+"), i(2)})})).data2), 3);
}

TEST_F(Try, TryAllTurnsABreakIntoTheError) {
  assign(global("n"), i(0));
  Cell* body = code({sw("n"), w("n"), w("+"), i(1), path({w("try"), w("all")}),
                     *code({w("break")})});
  eval(code({w("loop"), i(3), *body}));
  EXPECT_EQ(static_cast<i32>(read(global("n")).data2), 3);  // the loop went on
  const Cell r = eval(code({path({w("try"), w("all")}), *code({w("break")})}));
  ASSERT_EQ(type_of(&r), TYPE_ERROR);
  EXPECT_EQ(report(r).substr(0, 35), "*** Throw Error: no loop to break\n*");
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
    EXPECT_NE(report(r).find("stack overflow"), std::string::npos);
  };
  run();  // on this thread the native depth limit ends it
  interpreter::run_on_evaluator_thread(run);  // on the evaluator's thread the frame stack does
  EXPECT_EQ(static_cast<i32>(eval(code({i(2), w("*"), i(21)})).data2), 42);
}

}  // namespace
}  // namespace zel::test
