// print and prin below the language: the shared print buffer is left empty (and at its head)
// after every print, nested, ended by an error or by a break, and the line-end flag follows
// the last output. (What they print is in tests/zel/eval/print-test.zel.)
#include "value_natives_fixture.h"

#include "datatypes/block.h"

namespace zel::test {
namespace {

using Output = ValueNatives;

Cell blkv(std::initializer_list<Cell> values) { return *code(values); }

i32 buffer_length() {
  Cell b = *natives::print_buffer::get();
  b.data1 = 0;
  return block::length_from_head(&b);
}

TEST_F(Output, TheLineEndFlagFollowsTheLastOutput) {
  eval(code({w("print"), blkv({i(1), w("+"), i(2)})}));
  EXPECT_EQ(natives::last_lf_q, 1);
  eval(code({w("prin"), blkv({i(1), i(2)})}));
  EXPECT_EQ(natives::last_lf_q, 0);
  EXPECT_EQ(printed(), "3\n1 2");
  EXPECT_EQ(buffer_length(), 0);
}

TEST_F(Output, EveryPrintLeavesTheBufferEmpty) {
  // f: does [print "in" 7] ; print [1 f 2]
  Cell* body = code({w("print"), *str("in"), i(7)});
  eval_harness::set_global("f", eval_harness::make_function(code({}), body));
  eval(code({w("print"), blkv({i(1), w("f"), i(2)})}));
  EXPECT_EQ(printed(), "in\n1 7 2\n");
  EXPECT_EQ(buffer_length(), 0);
  EXPECT_EQ(natives::print_buffer::get()->data1, 0u);

  printed().clear();
  eval_harness::define("divide", TYPE_ACTION, 12,
                       eval_harness::block_of({eval_harness::name("a"), eval_harness::name("b")}));
  EXPECT_TRUE(raises(
      [] {
        eval(code({w("print"), blkv({i(1), w("divide"), i(1), i(0)})}));
      },
      ErrorCategory::math, math_error::zero_divide));
  EXPECT_EQ(buffer_length(), 0);
  eval(code({w("loop"), i(2), blkv({w("print"), blkv({i(1), w("break")})})}));
  EXPECT_EQ(buffer_length(), 0);
  EXPECT_EQ(printed(), "");
}

}  // namespace
}  // namespace zel::test
