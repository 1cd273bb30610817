// apply: functions named by words, paths or given as values; refinements from the path (a
// get-word element stands for its value's truth); /all in spec order; /safer steps over
// inactive arguments.
#include "value_natives_fixture.h"

namespace zel::test {
namespace {

using Apply = ValueNatives;
using eval_harness::any_type;

// Each helper makes a code block and returns the cell, as a block, path, lit-path or paren.
Cell blkv(std::initializer_list<Cell> values) { return *code(values); }
Cell pth(std::initializer_list<Cell> elements) { return *code(elements, TYPE_PATH); }
Cell lpth(std::initializer_list<Cell> elements) { return *code(elements, TYPE_LIT_PATH); }
Cell paren(std::initializer_list<Cell> values) { return *code(values, TYPE_PAREN); }

class ApplyCalls : public Apply {
 protected:
  void SetUp() override {
    Apply::SetUp();
    // Defines append as an action taking series and value. f answers c when refinement b is set
    // and a otherwise.
    eval_harness::define("append", TYPE_ACTION, 25,
                         eval_harness::block_of({eval_harness::name("series"),
                                                 eval_harness::name("value"), *any_type()}));
    // f: func [a /b c] [either b [c] [a]]
    Cell* spec = code({w("a"), global("b", TYPE_REFINEMENT), w("c")});
    Cell* body = code({w("either"), w("b"), blkv({w("c")}), blkv({w("a")})});
    eval_harness::set_global("f", eval_harness::make_function(spec, body));
  }
};

TEST_F(ApplyCalls, FunctionsByValueWordOrPath) {
  // A get-word gives the function value itself. The argument block [[] 1] calls append and gives
  // [1].
  EXPECT_EQ(run(code({w("apply"), gw("append"), blkv({blkv({}), i(1)})})), "[1]");
  // The arguments are evaluated, so 1 + 1 is appended as 2.
  EXPECT_EQ(run(code({w("apply"), lw("append"), blkv({blkv({}), i(1), w("+"), i(1)})})), "[2]");
  EXPECT_EQ(run(code({w("apply"), lw("f"), blkv({i(5)})})), "5");
  // The path f/b turns on refinement b, so c (7) is the answer.
  EXPECT_EQ(run(code({w("apply"), lpth({w("f"), w("b")}), blkv({i(5), i(7)})})), "7");
  assign(global("b"), none());
  // The get-word :b stands for the truth of b's value. b holds none, so the refinement is off and
  // a (5) is answered.
  EXPECT_EQ(run(code({w("apply"), lpth({w("f"), gw("b")}), blkv({i(5), i(7)})})), "5");
  EXPECT_EQ(run(code({w("apply"), lpth({w("copy"), w("part")}),
                      blkv({blkv({i(1), i(2), i(3)}), i(2)})})),
            "[1 2]");
  assign(global("n"), i(3));
  // A word holding an integer is not a function, so apply raises invalid_arg.
  EXPECT_TRUE(raises([] { eval(code({w("apply"), lw("n"), blkv({})})); },
                     ErrorCategory::script, script_error::invalid_arg));
}

TEST_F(ApplyCalls, AllTakesEveryArgumentInSpecOrder) {
  // /all fills a, b and c in spec order: b is true, so c (2) is answered.
  EXPECT_EQ(run(code({pth({w("apply"), w("all")}), gw("f"), blkv({i(1), logic(true), i(2)})})),
            "2");
  // With only a given, b stays off and a (1) is answered.
  EXPECT_EQ(run(code({pth({w("apply"), w("all")}), gw("f"), blkv({i(1)})})), "1");
  EXPECT_EQ(run(code({pth({w("apply"), w("all")}), gw("copy"),
                      blkv({blkv({i(1), i(2), i(3)}), logic(true), i(1)})})),
            "[1]");
}

TEST_F(ApplyCalls, SaferStepsOverInactiveArgumentsWithoutEvaluating) {
  Cell side = paren({w("print"), *str("evaluated"), i(9)});
  // /safer with b false leaves c alone, so the paren that prints is never evaluated.
  EXPECT_EQ(run(code({pth({w("apply"), w("all"), w("safer")}), gw("f"),
                      blkv({i(1), logic(false), side})})),
            "1");
  EXPECT_EQ(printed(), "");
  // Without /safer the paren is evaluated even though b is false, and it prints.
  EXPECT_EQ(run(code({pth({w("apply"), w("all")}), gw("f"), blkv({i(1), logic(false), side})})),
            "1");
  EXPECT_EQ(printed(), "evaluated\n");
}

}  // namespace
}  // namespace zel::test
