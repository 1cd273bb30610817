// The evaluation stack: values, frames, overflow, and the walks of break, continue, return,
// exit and throw.
#include "runtime/stack.h"

#include "runtime/throw.h"
#include "../datatypes/value_fixture.h"

namespace zel::test {
namespace {

using StackTest = Values;

// The symbol id 1000 only serves as a frame name where the name does not matter; get_call reads
// such names back from data2.
const Cell kWord{TYPE_WORD, 0, 1000, 0};

// pop takes more cells than are present, and the stack stops at its bottom instead of going below
// it.
TEST_F(StackTest, PushPopAndKeep) {
  const Cell a = integer(1);
  stack::push(&a);
  stack::push(&a);
  EXPECT_EQ(stack::size(), 2);
  stack::pop(5);
  EXPECT_EQ(stack::size(), 0);
  EXPECT_EQ(stack::get_top(), stack::record.bottom);
}

// After unwind_last closes the inner frame, the outer frame's arguments cell reads 2, the value
// pushed first in the closed frame, and two cells remain; unwind_reset then empties the stack.
TEST_F(StackTest, ClosingFramesMovesTheResult) {
  const Cell a = integer(1);
  const Cell b = integer(2);
  stack::mark_native(&kWord);
  stack::push(&a);  // the caller's result cell
  stack::mark_native(&kWord);
  stack::push(&b);
  stack::push(&a);
  stack::unwind_last();
  EXPECT_EQ(stack::depth(), 1);
  EXPECT_EQ(stack::arguments()->data2, 2u);
  EXPECT_EQ(stack::size(), 2);  // the closed frame's result stays as the caller's last value
  stack::unwind_reset();
  EXPECT_EQ(stack::size(), 0);
}

// The extra mark raises stack_overflow without adding a frame, so depth stays at kFrames.
// Unrolling every frame makes the stack usable again.
TEST_F(StackTest, FrameOverflowLeavesTheStackUsable) {
  for (i32 i = 0; i < stack::kFrames; ++i) stack::mark_native(&kWord);
  EXPECT_TRUE(raises([] { stack::mark_native(&kWord); }, ErrorCategory::internal,
                     internal_error::stack_overflow));
  EXPECT_EQ(stack::depth(), stack::kFrames);
  while (stack::depth() > 0) stack::unroll_frame();
  stack::mark_native(&kWord);
  const Cell a = integer(3);
  EXPECT_EQ(stack::push(&a)->data2, 3u);
}

// After kValueCells - 1 pushes, top sits at end - 1. The next push raises instead of using the
// final cell, and the values below it keep their contents.
TEST_F(StackTest, ValueOverflowNeverHandsOutTheLastCell) {
  const Cell a = integer(4);
  for (i32 i = 0; i < stack::kValueCells - 1; ++i) stack::push(&a);
  EXPECT_EQ(stack::record.top, stack::record.end - 1);
  try {
    stack::push(&a);
    ADD_FAILURE() << "no overflow";
  } catch (const FiredError& e) {
    EXPECT_EQ(e.id, internal_error::stack_overflow);
  }
  EXPECT_EQ(stack::record.top, stack::record.end - 1);  // the live cells below stay as they were
  EXPECT_EQ(stack::get_top()->data2, 4u);
  stack::pop(10);
  EXPECT_EQ(stack::push(&a)->data2, 4u);
}

// throw_break(true, false) unwinds to the loop frame with the pushed 5 as its result and sets
// kBreak. After pending is cleared, throw_break(false, true) sets kContinue and leaves the loop's
// cell unset.
TEST_F(StackTest, BreakWithValueLeavesItAsTheLoopsResult) {
  const Cell five = integer(5);
  stack::mark_loop(&kWord);
  Cell* loop_base = stack::arguments();
  stack::push(&five);
  stack::mark_native(&kWord);  // a call inside the loop body
  stack::mark_native(&kWord);  // break/return 5
  stack::push(&five);
  stack::throw_break(true, false);
  EXPECT_EQ(stack::pending(), stack::kBreak);
  EXPECT_EQ(stack::depth(), 1);
  EXPECT_EQ(stack::arguments(), loop_base);
  EXPECT_EQ(stack::arguments()->data2, 5u);
  stack::set_pending(0);
  stack::mark_native(&kWord);
  stack::push(&five);
  stack::throw_break(false, true);
  EXPECT_EQ(stack::pending(), stack::kContinue);
  EXPECT_EQ(type_of(stack::arguments()), TYPE_UNSET);
}

// A try_all frame between the break and the loop turns the break into a break_ error. The depth is
// left as it was and nothing is pending.
TEST_F(StackTest, BreakDoesNotCrossTryAll) {
  stack::mark_loop(&kWord);
  stack::mark_try_all(&kWord);
  stack::mark_native(&kWord);
  const i32 depth = stack::depth();
  EXPECT_TRUE(raises([] { stack::throw_break(false, false); }, ErrorCategory::throw_,
                     throw_error::break_));
  EXPECT_EQ(stack::depth(), depth);
  EXPECT_EQ(stack::pending(), 0u);
}

// With no loop frame at all, continue raises continue_ and the two frames stay.
TEST_F(StackTest, BreakWithoutLoopRaises) {
  stack::mark_native(&kWord);
  stack::mark_native(&kWord);
  EXPECT_TRUE(raises([] { stack::throw_break(false, true); }, ErrorCategory::throw_,
                     throw_error::continue_));
  EXPECT_EQ(stack::depth(), 2);
}

// set_in_func marks the first frame as a function body, so throw_exit(true, false) unwinds past
// the loop to that frame with 7 and sets kReturn. throw_exit(false, false) is exit: it sets kExit
// and leaves the result unset.
TEST_F(StackTest, ReturnLeavesLoopAndFunction) {
  const Cell seven = integer(7);
  stack::mark_native(&kWord);
  stack::set_in_func(true);  // a function body
  Cell* body_base = stack::arguments();
  stack::push(&seven);
  stack::mark_loop(&kWord);
  stack::mark_native(&kWord);  // return 7
  stack::push(&seven);
  stack::throw_exit(true, false);
  EXPECT_EQ(stack::pending(), stack::kReturn);
  EXPECT_EQ(stack::depth(), 1);
  EXPECT_EQ(stack::arguments(), body_base);
  EXPECT_EQ(stack::arguments()->data2, 7u);
  stack::set_pending(0);
  stack::mark_native(&kWord);  // exit
  stack::throw_exit(false, false);
  EXPECT_EQ(stack::pending(), stack::kExit);
  EXPECT_EQ(type_of(stack::arguments()), TYPE_UNSET);
}

// A loop without a function frame gives exit nowhere to go, so it raises return_.
TEST_F(StackTest, ReturnOutsideFunctionRaises) {
  stack::mark_loop(&kWord);
  stack::mark_native(&kWord);
  EXPECT_TRUE(raises([] { stack::throw_exit(false, false); }, ErrorCategory::throw_,
                     throw_error::return_));
}

// catch_ runs the lambda and answers the code it caught. The stack is unwound to the catch frame,
// depth 1, holding the thrown 9; after clear_throw_frame, get_call names kWord instead of the
// origin's 42.
TEST_F(StackTest, ThrowReachesCatch) {
  const Cell thrown = integer(9);
  const Cell origin{TYPE_WORD, 0, 42, 0};
  stack::mark_catch(&kWord);
  Cell* catch_base = stack::arguments();
  stack::mark_native(&origin);  // the function that throws
  stack::mark_native(&kWord);   // throw 9
  stack::push(&thrown);
  const u32 code = runtime::catch_(stack::kThrow, [] { stack::throw_value(stack::kThrow); });
  EXPECT_EQ(code, stack::kThrow);
  EXPECT_EQ(stack::depth(), 1);
  EXPECT_EQ(stack::arguments(), catch_base);
  EXPECT_EQ(stack::arguments()->data2, 9u);
  stack::clear_throw_frame();  // as the catch that handled it does
  EXPECT_EQ(stack::get_call().data2, kWord.data2);
}

// An uncaught throw raises throw_ and keeps all three frames. The next get_call answers 42, the
// frame below the throw, and the call after that answers kWord again.
TEST_F(StackTest, ThrowWithoutCatchRaisesNamingItsOrigin) {
  const Cell origin{TYPE_WORD, 0, 42, 0};
  stack::mark_native(&kWord);
  stack::mark_native(&origin);
  stack::mark_native(&kWord);  // throw
  stack::push(&kWord);
  EXPECT_TRUE(raises([] { stack::throw_value(stack::kThrow); }, ErrorCategory::throw_,
                     throw_error::throw_));
  EXPECT_EQ(stack::depth(), 3);
  stack::mark_native(&kWord);  // a later error's get_call starts where the throw started
  EXPECT_EQ(stack::get_call().data2, 42u);
  EXPECT_EQ(stack::get_call().data2, kWord.data2);  // the marker is used once
}

// unwind_error drops back to the frame under the try frame and answers true; when there is no try
// frame it answers false.
TEST_F(StackTest, ErrorUnwindsToTheTryFrame) {
  stack::mark_native(&kWord);  // the try call
  Cell* try_call_base = stack::arguments();
  stack::mark_try(&kWord);
  stack::mark_native(&kWord);
  stack::mark_native(&kWord);
  EXPECT_TRUE(stack::unwind_error());
  EXPECT_EQ(stack::depth(), 1);
  EXPECT_EQ(stack::arguments(), try_call_base);
  while (stack::depth() > 0) stack::unroll_frame();
  stack::mark_native(&kWord);
  EXPECT_FALSE(stack::unwind_error());
}

// With no frames, get_call's symbol names "<not-found>". Frames named with the body and anon role
// symbols are skipped, so the named frame's 50 is found.
TEST_F(StackTest, GetCallSkipsBodyAndAnonymousFrames) {
  const stack::RoleSymbols roles = stack::record.roles;
  i32 length = 0;
  EXPECT_STREQ(symbol_table::name(static_cast<i32>(stack::get_call().data2), &length),
               "<not-found>");
  const Cell named{TYPE_WORD, 0, 50, 0};
  const Cell body{TYPE_WORD, 0, roles.body, 0};
  const Cell anon{TYPE_WORD, 0, roles.anon, 0};
  stack::mark_native(&named);
  stack::mark_native(&body);
  stack::mark_eval(&anon);
  EXPECT_EQ(stack::get_call().data2, 50u);
  EXPECT_TRUE(stack::eval_q(nullptr, true));
  EXPECT_FALSE(stack::eval_q(stack::current(), false));
}

// Each symbol id, up to 0x00FFFFFF, comes back whole from get_call; unwind_reset clears the frame
// after each check so frames do not pile up.
TEST_F(StackTest, FramesKeepSymbolIdsPastSixteenBits) {
  for (const u32 symbol : {65535u, 65536u, 70001u, 0x00FFFFFFu}) {
    const Cell named{TYPE_WORD, 0, symbol, 0};
    stack::mark_native(&named);
    EXPECT_EQ(stack::get_call().data2, symbol);
    stack::unwind_reset();
  }
}

}  // namespace
}  // namespace zel::test

namespace zel::test {
namespace {

TEST_F(StackTest, FunctionFramesSaveAndRestoreTheCalleeValues) {
  // The context cell's data2 starts at 1234, the value that the function frames save and restore.
  Cell* context = blk({Cell{TYPE_CONTEXT, 0, 1234, 0}});
  Cell* context_cell = block::abs_cell_at(context, 0);
  // mark_func saves the callee value, so unwind_func puts back 1234 after it was changed to 999.
  stack::mark_func(&kWord, context->data2);
  context_cell->data2 = 999;
  stack::unwind_func();
  EXPECT_EQ(context_cell->data2, 1234u);
  // slot is the index of the arguments cell from the bottom plus 1. mark_func_body points the
  // context at it and sets the kInFunction bit.
  const u32 slot = static_cast<u32>(stack::arguments() - stack::record.bottom) + 1;
  stack::mark_func_body(&kWord, context->data2);
  EXPECT_EQ(context_cell->data2, slot);  // the caller's arguments become the locals
  EXPECT_TRUE(stack::current()->header & stack::kInFunction);
  stack::unwind();
  context_cell->data2 = 1234;
  stack::mark_func(&kWord, context->data2);
  context_cell->data2 = 5;
  stack::mark_loop(&kWord);
  // Unrolling to the loop frame restores nothing, so the value stays 5. Only unrolling the
  // function frame brings back 1234 and leaves the stack empty.
  stack::unroll(stack::LOOP, false);  // stops at the loop frame itself
  EXPECT_EQ(context_cell->data2, 5u);
  stack::unroll_frame();
  stack::unroll_frame();  // the function frame: its callee values come back
  EXPECT_EQ(context_cell->data2, 1234u);
  EXPECT_EQ(stack::depth(), 0);
  EXPECT_EQ(stack::record.top, stack::record.bottom);
}

}  // namespace
}  // namespace zel::test

namespace zel::test {
namespace {

// unroll_last(FUNCTION) carries the last value, 8, into the function frame's arguments cell and
// sets top to that cell.
TEST_F(StackTest, UnrollLastCarriesTheResultToTheTargetFrame) {
  const Cell eight = integer(8);
  stack::mark_func(&kWord, 0);
  Cell* function_base = stack::arguments();
  stack::mark_loop(&kWord);
  stack::mark_native(&kWord);
  stack::push(&eight);
  stack::unroll_last(stack::FUNCTION);
  EXPECT_EQ(stack::depth(), 1);
  EXPECT_EQ(stack::arguments(), function_base);
  EXPECT_EQ(stack::arguments()->data2, 8u);
  EXPECT_EQ(stack::record.top, function_base);
  const Cell error{TYPE_ERROR, 0, 0, 0};
  stack::push(&eight);
  stack::push(&error);
  // With 8 and an error on top, adjust_post_try moves the error into the arguments cell and leaves
  // top one past it.
  stack::adjust_post_try();
  EXPECT_EQ(type_of(stack::arguments()), TYPE_ERROR);
  EXPECT_EQ(stack::record.top, function_base + 1);
}

}  // namespace
}  // namespace zel::test
