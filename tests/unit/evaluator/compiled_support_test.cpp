// Run-time refinement dispatch and the switch lookup.
#include "datatypes/float.h"
#include "datatypes/integer.h"
#include "evaluator/compiled_support.h"
#include "eval_fixture.h"

namespace zel::test {
namespace {

using CompiledSupport = Eval;

// Each case calls copy on the three-integer block with 2 pushed as /part's argument. A true flag
// hands /part on, so the copy has 2 values. A false flag clears that argument, so the copy keeps
// all 3.
TEST_F(CompiledSupport, CallWithRefinementsPassesTruthyOnesAndClearsTheOthers) {
  Cell* b = code({i(1), i(2), i(3)});
  struct Case {
    Cell flag;
    i32 length;
  };
  const Case cases[] = {{constants::true_value, 2}, {constants::false_value, 3}};
  for (const Case& c : cases) {
    const Cell name = word("copy");
    stack::mark_native(&name);
    stack::push(b);
    stack::push(&(const Cell&)i(2));  // /part's argument
    const actions::RefinementUse part{&c.flag, 1, 1, 1};
    actions::call_with_refinements(30, false, 3, &part, 1);
    // The result is copied out before the frame is unwound, because the unwind and the pop give
    // back the slots it sits in.
    const Cell r = *stack::arguments();
    // This check runs only for a logic false flag. After the call, the argument slot that held 2
    // must read none.
    if (type_of(&c.flag) == TYPE_LOGIC && c.flag.data1 == 0) {
      EXPECT_EQ(type_of(stack::argument(1)), TYPE_NONE);
    }
    stack::unwind();
    stack::pop(1);
    ASSERT_EQ(type_of(&r), TYPE_BLOCK);
    EXPECT_EQ(block::length_from_head(&r), c.length);
  }
}

// The cases block is [1.0 [10] 1 5 [20] 9]. A value matches only a cell of its own type. Block
// cells are stepped over while searching.
TEST_F(CompiledSupport, SwitchFindNeedsTheSameTypeAndSkipsBlockValues) {
  Cell one_float;
  float_::make_at(&one_float, 1.0);
  Cell* cases = code({one_float, *code({i(10)}), i(1), i(5), *code({i(20)}), i(9)});
  // This sets up a switch frame with the value and the cases as its two arguments. It returns a
  // copy of the answer, taken before the frame is unwound.
  const auto find = [&](const Cell& value, bool push, bool to_block) {
    const Cell name = word("switch");
    stack::mark_native(&name);
    stack::push(&value);
    stack::push(cases);
    const Cell r = *natives::switch_find(push, to_block);
    stack::unwind();
    stack::pop(1);
    return r;
  };
  // 1 skips 1.0 (a float!) and [10], then matches the integer 1. The 5 after it is passed over,
  // and the first block that follows, [20], is answered.
  Cell r = find(i(1), true, true);  // 1 matches the integer!, not 1.0: the next block is [20]
  ASSERT_EQ(type_of(&r), TYPE_BLOCK);
  EXPECT_EQ(block::head_cell(&r)->data2, 20u);
  r = find(i(9), true, false);  // a match on the last cell answers that cell
  EXPECT_EQ(r.data2, 9u);
  // [1] is compared with none of the cases, so nothing matches and the answer is none.
  r = find(*code({i(1)}), true, true);
  EXPECT_EQ(type_of(&r), TYPE_NONE);
}

}  // namespace
}  // namespace zel::test
