// The planned `length?` of a series a word holds (`length? name`, `chars + length? name`) or
// written in place: the length taken as the action takes it, without the call, which could
// neither raise nor be seen when its argument is a string! or an any-block! and no operator
// follows it.
// Kept apart from the plan runner so that its hot paths keep their inlining.
#include <algorithm>

#include "datatypes/action_entries.h"
#include "datatypes/block.h"
#include "evaluator/block_plan.h"
#include "evaluator/block_run.h"
#include "evaluator/call_close.h"
#include "evaluator/code_access.h"
#include "evaluator/word_access.h"
#include "runtime/stack.h"

namespace zel::interpreter::plan {

namespace {

// The series value the argument at `pos` gives without the walk: its lone argument (block_run.h)
// when that is a string! or an any-block!; else null.
const Cell* length_argument(const Plan& p, const Op& op, const Cell* code, i32 pos, i32 end) {
  const Cell* value =
      lone_argument(code, pos, std::min(end, tail_index(code)), &p.typesets[op.typesets]);
  if (value == nullptr) return nullptr;
  const u32 t = type_of(value);
  return t == TYPE_STRING || block::any_block_q(t) ? value : nullptr;
}

}  // namespace

i32 run_length(Plan& p, const Op& op, const Cell& live, const Cell* code, i32 pos, i32 end,
               bool push) {
  if (!callee_held_q(p, op, &live)) return -1;
  // near a stack's end the walker runs the call, to raise where it raises
  const Cell* value = stack::room_q(1, 3) ? length_argument(p, op, code, pos + 1, end) : nullptr;
  if (value == nullptr) return run_call(p, op, code, pos + 1, end, push, &live);
  // The action boxes the length in its argument cell, whose index it may first clamp to the
  // tail: the answer is that cell, as the call leaves it.
  Cell answer = *value;
  answer.data2 = static_cast<u32>(actions::length_q(&answer));
  answer.header = TYPE_INTEGER;
  if (check_mode) check_value(code, pos, 2, &answer);
  // no trace run is active (the plan runs only then): no event
  deliver_untraced(&answer, push);
  return pos + 2;
}

}  // namespace zel::interpreter::plan
