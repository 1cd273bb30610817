// print and prin through the print hooks (nested prints, errors during the reduction, string
// positions), the comparison natives, same?, not and type?.
#include "value_natives_fixture.h"

#include "datatypes/block.h"
#include "datatypes/registry.h"

namespace zel::test {
namespace {

using Output = ValueNatives;

Cell blkv(std::initializer_list<Cell> values) { return *code(values); }

i32 buffer_length() {
  Cell b = *natives::print_buffer::get();
  b.data1 = 0;
  return block::length_from_head(&b);
}

TEST_F(Output, PrintFormsReducedBlocksAndEndsTheLine) {
  eval(code({w("print"), blkv({i(1), w("+"), i(2), blkv({i(4), *str("x")}), *str("a b")})}));
  EXPECT_EQ(printed(), "3 4 x a b\n");
  EXPECT_EQ(natives::last_lf_q, 1);
  printed().clear();
  eval(code({w("prin"), blkv({i(1), i(2)}), w("prin"), *str("z")}));
  EXPECT_EQ(printed(), "1 2z");
  EXPECT_EQ(natives::last_lf_q, 0);
  EXPECT_EQ(buffer_length(), 0);
}

TEST_F(Output, PrintOfAStringPastItsTailPrintsOnlyTheLineEnd) {
  Cell s = *str("abc");
  s.data1 = 7;
  eval(code({w("print"), s}));
  EXPECT_EQ(printed(), "\n");
}

TEST_F(Output, PrintHandsOverEveryCodepointOfWideStrings) {
  eval(code({w("print"), *str("a\xCE\xA9" "bcdef")}));
  eval(code({w("print"), *str("x\xF0\x9F\x98\x80yz")}));
  EXPECT_EQ(printed(), "a\xCE\xA9" "bcdef\nx\xF0\x9F\x98\x80" "yz\n");
}

TEST_F(Output, NestedPrintsEachShowTheirOwnValues) {
  // f: does [print "in" 7] ; print [1 f 2]
  Cell* body = code({w("print"), *str("in"), i(7)});
  eval_harness::set_global("f", eval_harness::make_function(code({}), body));
  eval(code({w("print"), blkv({i(1), w("f"), i(2)})}));
  EXPECT_EQ(printed(), "in\n1 7 2\n");
  EXPECT_EQ(buffer_length(), 0);
  EXPECT_EQ(natives::print_buffer::get()->data1, 0u);
}

TEST_F(Output, AnErrorDuringTheReductionPrintsNothingAndEmptiesTheBuffer) {
  eval_harness::define("divide", TYPE_ACTION, 12,
                       eval_harness::block_of({eval_harness::name("a"), eval_harness::name("b")}));
  EXPECT_TRUE(raises([] { eval(code({w("print"), blkv({i(1), w("divide"), i(1), i(0)})})); },
                     ErrorCategory::math, math_error::zero_divide));
  EXPECT_EQ(printed(), "");
  EXPECT_EQ(buffer_length(), 0);
  // a break inside a printed block inside a loop leaves the buffer as well
  eval(code({w("loop"), i(2), blkv({w("print"), blkv({i(1), w("break")})})}));
  EXPECT_EQ(printed(), "");
  EXPECT_EQ(buffer_length(), 0);
}

TEST_F(Output, ComparisonsApplyTheirOperators) {
  struct Case {
    const char* op;
    Cell a, b;
    const char* result;
  } cases[] = {
      {"equal?", i(1), i(1), "true"},        {"not-equal?", i(1), i(2), "true"},
      {"strict-equal?", i(1), i(1), "true"}, {"lesser?", i(1), i(2), "true"},
      {"greater?", i(1), i(2), "false"},     {"lesser-or-equal?", i(2), i(2), "true"},
      {"greater-or-equal?", i(1), i(2), "false"},
      {"equal?", global("abc"), global("ABC"), "true"},
      {"same?", global("abc"), global("ABC"), "false"},
      {"same?", global("abc"), global("abc"), "true"},
  };
  for (const Case& c : cases) {
    Cell a = c.a;
    Cell b = c.b;
    if (type_of(&a) == TYPE_WORD) a.header = TYPE_LIT_WORD;
    if (type_of(&b) == TYPE_WORD) b.header = TYPE_LIT_WORD;
    EXPECT_EQ(run(code({w(c.op), a, b})), c.result) << c.op;
  }
  EXPECT_TRUE(raises([] { eval(code({w("lesser?"), i(1), *str("a")})); },
                     ErrorCategory::script, script_error::invalid_compare));
}

TEST_F(Output, SameNeedsTheSameSeriesAtTheSamePosition) {
  Cell* b = code({i(1), i(1)});
  Cell at1 = *b;
  at1.data1 = 1;
  Cell* other = code({i(1), i(1)});
  EXPECT_TRUE(natives::same_values_q(b, b));
  EXPECT_FALSE(natives::same_values_q(b, &at1));
  EXPECT_FALSE(natives::same_values_q(b, other));
  EXPECT_EQ(run(code({w("equal?"), *b, *other})), "true");
  Cell zero{TYPE_FLOAT, 0, 0, 0};
  Cell minus_zero{TYPE_FLOAT, 0, 0, 0x80000000u};
  Cell nan{TYPE_FLOAT, 0, 1, 0x7FF80000u};
  Cell nan_copy = nan;
  EXPECT_FALSE(natives::same_values_q(&zero, &minus_zero));
  EXPECT_TRUE(natives::same_values_q(&nan, &nan_copy));
  Cell unset = constants::unset_value;
  Cell unset2 = constants::unset_value;
  EXPECT_TRUE(natives::same_values_q(&unset, &unset2));
}

TEST_F(Output, NotAndTypeOf) {
  EXPECT_EQ(run(code({w("not"), i(0)})), "false");
  EXPECT_EQ(run(code({w("not"), none()})), "true");
  EXPECT_EQ(run(code({w("not"), logic(false)})), "true");
  const Cell t = eval(code({w("type?"), i(1)}));
  EXPECT_EQ(type_of(&t), TYPE_DATATYPE);
  EXPECT_EQ(t.data1, static_cast<u32>(TYPE_INTEGER));
  const Cell wd = eval(code({*code({w("type?"), w("word")}, TYPE_PATH), i(1)}));
  EXPECT_EQ(type_of(&wd), TYPE_WORD);
  EXPECT_EQ(mold(wd), "integer!");
}

}  // namespace
}  // namespace zel::test
