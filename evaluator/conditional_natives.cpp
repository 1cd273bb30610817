// The conditionals if, unless, either, any and all. A chosen block is evaluated with its result
// chained into the native's arguments[0]; an exit raised inside leaves the frames to its walk.
// A planned block calls the first three its own way (conditional_plan.cpp).
#include "datatypes/block.h"
#include "datatypes/constants.h"
#include "evaluator/block_run.h"
#include "evaluator/interpreter.h"
#include "evaluator/truth.h"
#include "evaluator/value_natives.h"
#include "runtime/stack.h"

namespace zel::natives {

namespace {

// The block is an argument cell of the running native: the value stack is a root the collector
// keeps current, and the cell outlives the block's evaluation, so it needs no copy of its own.
void run_block(Cell* block) {
  interpreter::eval_block_rooted(*block, true);
  if (!interpreter::exiting()) stack::keep();
}

void answer_none() { stack::set_last_keep(&constants::none_value); }

i32 tail_index(const Cell* code) {
  return block::length_from_head(code) + static_cast<i32>(code->data1);
}

// any (stop_when_true) and all (stop when false), one expression at a time.
void walk_conditions(bool stop_when_true) {
  Cell* const args = stack::arguments();
  Cell* code = stack::push(args);
  block::head_cell(code);
  const i32 end = tail_index(code);
  i32 pos = static_cast<i32>(code->data1);
  if (pos >= end) return answer_none();
  while (pos < end) {
    pos = interpreter::eval_next(code, pos, end, false);
    if (interpreter::exiting()) return;
    const bool truth = true_q(args);
    if (stop_when_true && truth) return stack::keep();
    if (!stop_when_true && !truth) return answer_none();
  }
  if (stop_when_true) return answer_none();
  stack::keep();
}

}  // namespace

void if_star(bool, const i32*) { interpreter::run_branch(false); }

void unless_star(bool, const i32*) {
  Cell* const args = stack::arguments();
  if (!true_q(args)) return run_block(&args[1]);
  answer_none();
}

void either_star(bool, const i32*) { interpreter::run_branch(true); }

void any_star(bool, const i32*) { walk_conditions(true); }

void all_star(bool, const i32*) { walk_conditions(false); }

}  // namespace zel::natives
