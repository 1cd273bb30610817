// The parse stacks: their making, limits, frame cells and the saved positions of enclosing runs.
#include "evaluator/parse_stacks.h"

#include "datatypes/block.h"
#include "evaluator/parse_engine.h"
#include "evaluator/parse_eval.h"
#include "runtime/collector.h"
#include "runtime/fire.h"
#include "runtime/memory.h"

namespace zel::parse {

// This is shared by every run, whether nested or not. A data2 of 0 marks a stack that has not been
// made.
Stacks stacks{};

namespace {

// A stack not yet made (data2 0) is skipped.
void mark_stacks() {
  if (stacks.input.data2 != 0) collector::mark_block_value(&stacks.input);
  if (stacks.rules.data2 != 0) collector::mark_block_value(&stacks.rules);
}

// For example, 12 cells with the head at 9 gives 3.
i32 cells_above_head(const Cell* stack) {
  return buffer_cells(stack) - static_cast<i32>(stack->data1);
}

}  // namespace

void init() {
  // The marker is in place before the first stack is made: making the second may collect.
  collector::unregister(&mark_stacks);
  // Zeroing happens before registration, so the marker sees both stacks as unmade until they are
  // made.
  stacks = Stacks{};
  collector::register_(&mark_stacks);
  block::make_at(&stacks.input, 8);
  block::make_at(&stacks.rules, 100);
  init_event_symbols();
  init_keywords();
}

void release() {
  collector::unregister(&mark_stacks);
  stacks = Stacks{};
}

void stack_overflow() { fire(ErrorCategory::script, script_error::parse_stack); }

// The call fails when no cells lie above the rule head. Otherwise the old rule and input heads are
// saved in a triple and both heads are moved to their buffer ends. For example, rules 9 cells with
// head 0 and input 2 cells with head 0 becomes saved (0, 0, 0) at cell 9, rule head 10 and input
// head 2.
bool push_position() {
  if (cells_above_head(&stacks.rules) == 0) return false;
  const Cell saved = triple(static_cast<i32>(stacks.rules.data1),
                            static_cast<i32>(stacks.input.data1), 0);
  block::append_cell(&stacks.rules, &saved);
  stacks.input.data1 = static_cast<u32>(buffer_cells(&stacks.input));
  stacks.rules.data1 = static_cast<u32>(buffer_cells(&stacks.rules));
  return true;
}

// A rule head of 0 means nothing was saved. Continuing the example, head 10 reads cell 9,
// truncates the rule stack to 9 cells and restores both heads to 0.
void pop_position() {
  if (stacks.rules.data1 == 0) return;
  const Cell saved = *block::abs_cell_at(&stacks.rules, static_cast<i32>(stacks.rules.data1) - 1);
  block::set_length(&stacks.rules, static_cast<i32>(stacks.rules.data1) - 1);
  stacks.rules.data1 = saved.data1;
  stacks.input.data1 = saved.data2;
}

// This drops the current run's cells above both heads, then optionally returns to the enclosing
// run's saved heads.
void reset_stacks(bool saved) {
  block::set_length(&stacks.input, static_cast<i32>(stacks.input.data1));
  block::set_length(&stacks.rules, static_cast<i32>(stacks.rules.data1));
  if (saved) pop_position();
}

// The input stack must not be empty.
Cell* input_top() { return block::tail_cell(&stacks.input) - 1; }

i32 input_count() { return cells_above_head(&stacks.input); }

void push_rule_cells_growing(const Cell& c1, const Cell& c2, const Cell& c3) {
  const Cell frame[3] = {c1, c2, c3};  // the cells may lie in the buffer that grows
  for (const Cell& c : frame) block::append_cell(&stacks.rules, &c);
}

void push_input(const Cell& series) { block::append_cell(&stacks.input, &series); }

// The last cell is removed whatever the head is.
void drop_input() { block::set_length(&stacks.input, buffer_cells(&stacks.input) - 1); }

}  // namespace zel::parse
