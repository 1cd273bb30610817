// Calling function! values: arguments and refinements in their context slots, return and exit
// from nested blocks and loops, recursion, and the context restored in every outcome.
#include "eval_fixture.h"

namespace zel::test {
namespace {

using FunctionCall = Eval;

i32 int_of(const Cell& c) { return static_cast<i32>(c.data2); }
Cell path(std::initializer_list<Cell> elements) {
  return Cell{TYPE_PATH, 0, code(elements)->data2, 0};
}
void defun(const char* name, Cell* spec, Cell* body) {
  eval_harness::set_global(name, eval_harness::make_function(spec, body));
}

TEST_F(FunctionCall, ArgumentsAndRefinements) {
  // f: func [a b /twice /plus c] [r: a + b  case [twice [r: r * 2] plus [r: r + c]]  r]
  Cell* spec = code({word("a"), word("b"), ref("twice"), ref("plus"), word("c"), ref("local"),
                     word("r")});
  Cell* body = code({word("r", TYPE_SET_WORD), word("a"), w("+"), word("b"), w("case"),
                     *code({word("twice"), *code({word("r", TYPE_SET_WORD), word("r"), w("*"), i(2)}),
                            word("plus"), *code({word("r", TYPE_SET_WORD), word("r"), w("+"), word("c")})}),
                     word("r")});
  defun("f", spec, body);
  struct Case {
    std::initializer_list<Cell> code;
    i32 expected;
  };
  const Case cases[] = {
      {{w("f"), i(1), i(2)}, 3},
      {{path({w("f"), w("twice")}), i(1), i(2)}, 6},
      {{path({w("f"), w("plus")}), i(1), i(2), i(10)}, 13},
      {{path({w("f"), w("plus"), w("twice")}), i(1), i(2), i(10)}, 6},
  };
  for (const Case& c : cases) EXPECT_EQ(int_of(eval(code(c.code))), c.expected);
  EXPECT_TRUE(raises(
      [] {
        eval(code({path({w("f"), w("twice"), w("twice")}), i(1), i(2)}));
      },
      ErrorCategory::script, script_error::dup_refine));
}

TEST_F(FunctionCall, ReturnFromNestedBlocksAndLoops) {
  // g: func [] [loop 3 [do [catch [return 7]]] 9]
  defun("g", code({}),
        code({w("loop"), i(3), *code({w("do"), *code({w("catch"), *code({w("return"), i(7)})})}),
              i(9)}));
  EXPECT_EQ(int_of(eval(code({w("g"), w("+"), i(1)}))), 8);
  // h: func [] [exit 9]
  defun("h", code({}), code({w("exit"), i(9)}));
  const Cell r = eval(code({w("h")}));
  EXPECT_EQ(type_of(&r), TYPE_UNSET);
  EXPECT_EQ(stack::pending(), 0u);
  // a break inside a function leaves the loop that called it
  assign(global("n"), i(0));
  defun("k", code({}), code({w("break")}));
  eval(code({w("loop"), i(5), *code({sw("n"), w("n"), w("+"), i(1), w("k")})}));
  EXPECT_EQ(int_of(read(global("n"))), 1);
}

TEST_F(FunctionCall, RecursionAndOverflow) {
  // fib: func [n] [switch/default n [0 [0] 1 [1]] [(fib n - 1) + (fib n - 2)]]
  Cell* spec = code({word("n")});
  Cell* body = code({path({w("switch"), w("default")}), word("n"),
                     *code({i(0), *code({i(0)}), i(1), *code({i(1)})}),
                     *code({*code({w("fib"), word("n"), w("-"), i(1)}, TYPE_PAREN), w("+"),
                            *code({w("fib"), word("n"), w("-"), i(2)}, TYPE_PAREN)})});
  defun("fib", spec, body);
  EXPECT_EQ(int_of(eval(code({w("fib"), i(15)}))), 610);
  defun("deep", code({}), code({w("deep")}));
  stack::Frame* const frames = stack::get_ctop();
  const Cell r = eval(code({w("try"), *code({w("deep")})}));
  EXPECT_EQ(type_of(&r), TYPE_ERROR);
  EXPECT_EQ(stack::get_ctop(), frames);
  EXPECT_EQ(int_of(eval(code({w("fib"), i(10)}))), 55);
}

}  // namespace
}  // namespace zel::test

namespace zel::test {
namespace {

using FunctionMakers = Eval;

TEST_F(FunctionMakers, FuncDoesHasAndFunction) {
  // sq: func [x] [x * x]  sq 5
  EXPECT_EQ(static_cast<i32>(eval(code({sw("sq"), w("func"), *code({w("x")}),
                                        *code({w("x"), w("*"), w("x")}), w("sq"), i(5)}))
                                 .data2),
            25);
  EXPECT_EQ(static_cast<i32>(
                eval(code({sw("d"), w("does"), *code({i(4), w("+"), i(4)}), w("d")})).data2),
            8);
  // h: has [t] [t: 3 t]: t stays local
  assign(global("t"), i(100));
  EXPECT_EQ(static_cast<i32>(eval(code({sw("h"), w("has"), *code({w("t")}),
                                        *code({sw("t"), i(3), w("t")}), w("h")}))
                                 .data2),
            3);
  EXPECT_EQ(static_cast<i32>(read(global("t")).data2), 100);
  // function collects the set-words of its body as locals
  EXPECT_EQ(static_cast<i32>(eval(code({sw("fn"), w("function"), *code({}),
                                        *code({sw("t"), i(7), w("t")}), w("fn")}))
                                 .data2),
            7);
  EXPECT_EQ(static_cast<i32>(read(global("t")).data2), 100);
  // a bad spec
  EXPECT_TRUE(raises([] { eval(code({w("func"), *code({i(1)}), *code({})})); },
                     ErrorCategory::script, script_error::bad_func_def));
}

}  // namespace
}  // namespace zel::test

namespace zel::test {
namespace {

using ArgumentKinds = Eval;

TEST_F(ArgumentKinds, LitGetAndInfixFunctionArguments) {
  // q: func ['x [any-type!]] [:x]
  eval_harness::set_global(
      "q", eval_harness::make_function(code({word("x", TYPE_LIT_WORD), *eval_harness::any_type()}),
                                       code({word("x", TYPE_GET_WORD)})));
  Cell r = eval(code({w("q"), w("foo")}));
  EXPECT_EQ(type_of(&r), TYPE_WORD);
  r = eval(code({w("q"), *code({i(1), w("+"), i(2)}, TYPE_PAREN)}));
  EXPECT_EQ(static_cast<i32>(r.data2), 3);
  r = eval(code({w("q")}));  // optional at the end of the code
  EXPECT_EQ(type_of(&r), TYPE_UNSET);
  // g: func [:x] [x]: the next value unevaluated
  eval_harness::set_global(
      "g", eval_harness::make_function(code({word("x", TYPE_GET_WORD)}), code({word("x")})));
  r = eval(code({w("g"), code({i(1)}, TYPE_PAREN)[0]}));
  EXPECT_EQ(type_of(&r), TYPE_PAREN);
  // an op! made from a function: 5 minus2 3 * 2 is (5 - 3) * 2
  const Cell minus = eval_harness::make_function(code({word("a"), word("b")}),
                                                 code({word("a"), w("-"), word("b")}));
  eval_harness::define_op("minus2", minus);
  EXPECT_EQ(static_cast<i32>(eval(code({i(5), w("minus2"), i(3), w("*"), i(2)})).data2), 4);
}

}  // namespace
}  // namespace zel::test
