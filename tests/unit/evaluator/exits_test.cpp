// Non-local exits through the interpreter: break and continue to a loop frame, catch and throw
// with names, and the errors of exits without a target.
#include "eval_fixture.h"

namespace zel::test {
namespace {

using Exits = Eval;

i32 int_of(const Cell& c) { return static_cast<i32>(c.data2); }
Cell path(std::initializer_list<Cell> elements) {
  return Cell{TYPE_PATH, 0, code(elements)->data2, 0};
}

TEST_F(Exits, BreakAndContinueReachTheLoopThroughNestedBlocks) {
  assign(global("n"), i(0));
  // loop 5 [n: n + 1 do [if-like: (break)]] : the break inside nested blocks ends the loop
  Cell* body = code({sw("n"), w("n"), w("+"), i(1), w("do"), *code({w("break")})});
  const Cell r = eval(code({w("loop"), i(5), *body}));
  EXPECT_EQ(type_of(&r), TYPE_UNSET);
  EXPECT_EQ(int_of(read(global("n"))), 1);

  assign(global("n"), i(0));
  Cell* skip = code({sw("n"), w("n"), w("+"), i(1), w("continue"), sw("n"), i(100)});
  eval(code({w("loop"), i(3), *skip}));
  EXPECT_EQ(int_of(read(global("n"))), 3);

  Cell* value = code({path({w("break"), w("return")}), i(5), i(6)});
  EXPECT_EQ(int_of(eval(code({w("loop"), i(3), *value}))), 5);
}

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

TEST_F(Exits, CatchAndThrowWithNames) {
  // catch [1 + throw 5] gives 5
  EXPECT_EQ(int_of(eval(code({w("catch"), *code({i(1), w("+"), w("throw"), i(5)})}))), 5);
  // catch without /name catches a named throw
  Cell* named = code({path({w("throw"), w("name")}), i(7), lw("a")});
  EXPECT_EQ(int_of(eval(code({w("catch"), *named}))), 7);
  // catch/name 'b passes a throw named a to the outer catch
  Cell* inner = code({path({w("catch"), w("name")}), *named, lw("b"), i(99)});
  const Cell outer = eval(code({path({w("catch"), w("name")}), *inner, lw("a")}));
  EXPECT_EQ(int_of(outer), 7);
  // a block of names
  EXPECT_EQ(int_of(eval(code({path({w("catch"), w("name")}), *named, *code({w("x"), w("a")})}))),
            7);
  // with no outer catch the error "no catch for throw" is raised
  EXPECT_TRUE(raises([&] { eval(code({path({w("catch"), w("name")}), *named, lw("b")})); },
                     ErrorCategory::throw_, throw_error::throw_));
  // a loop inside the catch: the throw leaves both
  Cell* looped = code({w("loop"), i(3), *code({w("throw"), i(3)})});
  EXPECT_EQ(int_of(eval(code({w("catch"), *looped}))), 3);
  EXPECT_EQ(stack::record.throw_frame, nullptr);
}

TEST_F(Exits, BreakInsideCatchInsideLoopLeavesBoth) {
  assign(global("n"), i(0));
  Cell* body = code({sw("n"), w("n"), w("+"), i(1), w("catch"), *code({w("break")}), sw("n"), i(50)});
  eval(code({w("loop"), i(4), *body}));
  EXPECT_EQ(int_of(read(global("n"))), 1);
}

}  // namespace
}  // namespace zel::test
