// Operator fast paths: the integer and float cores, the overflow to float!, the generic
// fall-back, and the exact stack effect of each entry.
#include "datatypes/float.h"
#include "datatypes/integer.h"
#include "evaluator/fast_ops.h"
#include "eval_fixture.h"

namespace zel::test {
namespace {

using FastOps = Eval;

// Builds a float! cell through float_::make_at for the float cases.
Cell flt(double v) {
  Cell c;
  float_::make_at(&c, v);
  return c;
}

// Each math_op pushes exactly one result. An integer result outside i32 becomes float! with the
// exact value: 2147483647 + 1 gives 2147483648.0, and 65536 * 65536 gives 4294967296.0. Bitwise
// ops stay integer: 6 and 3 is 2, 6 xor 3 is 5.
TEST_F(FastOps, ArithmeticTable) {
  const Cell plus = global("+");
  struct Case {
    i32 op;
    Cell a, b;
    u32 type;
    double value;
  };
  const Case cases[] = {
      {actions::FAST_ADD, i(2147483647), i(1), TYPE_FLOAT, 2147483648.0},
      {actions::FAST_SUBTRACT, i(-2147483647 - 1), i(1), TYPE_FLOAT, -2147483649.0},
      {actions::FAST_MULTIPLY, i(65536), i(65536), TYPE_FLOAT, 4294967296.0},
      {actions::FAST_AND, i(6), i(3), TYPE_INTEGER, 2},
      {actions::FAST_XOR, i(6), i(3), TYPE_INTEGER, 5},
      {actions::FAST_ADD, flt(1.5), flt(2.25), TYPE_FLOAT, 3.75},
      {actions::FAST_ADD, i(40), i(2), TYPE_INTEGER, 42},
  };
  for (const Case& c : cases) {
    const i32 before = stack::size();
    const Cell* r = actions::math_op(c.op, &plus, &c.a, &c.b);
    EXPECT_EQ(stack::size(), before + 1);
    ASSERT_EQ(type_of(r), c.type);
    // Integer results are read from data2 as signed, so negative values would compare correctly.
    const double v = c.type == TYPE_FLOAT ? float_::get(r)
                                          : static_cast<i32>(r->data2);
    EXPECT_EQ(v, c.value);
    // The result is popped so the next case starts at the same depth.
    stack::pop(1);
  }
}

// The top entries overwrite the last stack value instead of pushing. 5 * 3 leaves 15 in place.
// Then 15 > 2 leaves logic true (data1 1) at the same depth.
TEST_F(FastOps, TopEntriesReplaceTheLastValue) {
  const Cell plus = global("+");
  stack::push(&(const Cell&)i(5));
  const i32 before = stack::size();
  actions::math_op_top_int(actions::FAST_MULTIPLY, &plus, 3);
  EXPECT_EQ(stack::size(), before);
  EXPECT_EQ(static_cast<i32>(stack::get_top()->data2), 15);
  const Cell two = i(2);
  actions::compare_op_top(actions::GREATER, &plus, &two);
  EXPECT_EQ(stack::size(), before);
  EXPECT_EQ(type_of(stack::get_top()), TYPE_LOGIC);
  EXPECT_EQ(stack::get_top()->data1, 1u);
}

// EQUAL of integer 1 and string 1 answers false instead of raising. LESSER on the same pair raises
// invalid_compare.
TEST_F(FastOps, ComparisonsAndTheGenericPath) {
  const Cell eq = global("=");
  const Cell one = i(1);
  Cell* s = str("1");
  const i32 before = stack::size();
  EXPECT_EQ(actions::compare_op(actions::EQUAL, &eq, &one, s)->data1, 0u);
  // Only compare_op pushes its answer. The _cond entries return a bool, so after this pop the
  // depth must match before.
  stack::pop(1);
  EXPECT_TRUE(raises([&] { actions::compare_op(actions::LESSER, &eq, &one, s); },
                     ErrorCategory::script, script_error::invalid_compare));
  EXPECT_TRUE(actions::compare_op_int_cond(actions::LESSER, &eq, &one, 0, true));
  EXPECT_FALSE(actions::compare_op_cond(actions::EQUAL, &eq, &one, s, false));
  EXPECT_EQ(stack::size(), before);
}

// Picks count from the current position, with 1 as the current value. At index 3, 1 gives 40, 2
// gives 50 and -1 gives 30. 3 runs past the tail, and 0 also gives none.
TEST_F(FastOps, PickAndSeriesOps) {
  const Cell w = global("pick");
  Cell b = *code({i(10), i(20), i(30), i(40), i(50)});
  b.data1 = 3;  // at (0-based) index 3 of 5 values
  struct Case {
    i32 n;
    u32 type;
    i32 value;
  };
  const Case picks[] = {{3, TYPE_NONE, 0}, {2, TYPE_INTEGER, 50}, {0, TYPE_NONE, 0},
                        {1, TYPE_INTEGER, 40}, {-1, TYPE_INTEGER, 30}};
  for (const Case& c : picks) {
    const Cell* r = actions::pick_fast(&b, c.n, &w);
    ASSERT_EQ(type_of(r), c.type) << c.n;
    if (c.type == TYPE_INTEGER) {
      EXPECT_EQ(static_cast<i32>(r->data2), c.value);
    }
    stack::pop(1);
  }
  // NEXT at the tail stays at 5 and BACK at the head stays at 0. LENGTH? at index 9, past the 5
  // values, answers 0 rather than a negative count.
  Cell tail = b;
  tail.data1 = 5;
  EXPECT_EQ(actions::series_op_fast(&tail, actions::OP_NEXT, &w)->data1, 5u);
  Cell head = b;
  head.data1 = 0;
  EXPECT_EQ(actions::series_op_fast(&head, actions::OP_BACK, &w)->data1, 0u);
  Cell past = b;
  past.data1 = 9;
  EXPECT_EQ(static_cast<i32>(actions::series_op_fast(&past, actions::OP_LENGTH_Q, &w)->data2), 0);
}

}  // namespace
}  // namespace zel::test
