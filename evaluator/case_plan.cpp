// The planned call of case on a literal block (a BLOCKS op of the case native). When its
// conditions up to the first true one are taken without the walker (quiet_condition.h) and the
// branch that one chooses is a block whose straight part (block_plan.h) covers it whole, with
// neither an exit nor a loop call, nothing in the call can raise or be seen: the part runs in a
// value area of the current frame, without case's frames, which only an error, an exit or an
// event would show, and its value is delivered as the frames' close would deliver it. A part
// that stops short (a check that fails) and a branch it does not cover whole run in case's
// frames, opened then as case would have them, from where the part stopped; the conditions,
// which had nothing to show, are not taken again. Any other call is case's own.
#include "datatypes/constants.h"
#include "evaluator/block_plan.h"
#include "evaluator/call_close.h"
#include "evaluator/code_access.h"
#include "evaluator/literal_blocks.h"
#include "evaluator/native_depth.h"
#include "evaluator/native_entries.h"
#include "evaluator/native_frame.h"
#include "evaluator/quiet_condition.h"
#include "evaluator/trace_events.h"
#include "runtime/stack.h"

namespace zel::interpreter::plan {

namespace {

// Room for what the framed call would take: its two frames, the function, the block and case's
// own cells, the branch's value area, and the C++ levels of case and its branch's run (so that
// an overflow is raised by the framed call, where the walker raises it).
bool room_for_case_q() { return stack::room_q(4, 16) && native_room_q(4096); }

// The branch at `at` of case's block (at `pos` of `code`) run in case's frames from `from` (-1:
// its head), as the op runs the native: the frame named by the calling word, the block pushed.
[[gnu::noinline]] i32 run_case_framed(const Op& op, const Cell& live, const Cell* code, i32 pos,
                                      bool push, i32 at, i32 from) {
  PlannedNativeFrame frame(op.callee, live);
  stack::push(cell_at(code, pos));
  frame.run([&] { natives::case_chosen(at, from); }, push);
  return pos + 1;
}

// A whole straight part the branch's run may take without case's frames: it holds no exit
// (which leaves the loop of the current frame) and no loop call (whose frames could raise).
bool frameless_part_q(const Plan* branch, i32 cells) {
  if (branch == nullptr) return false;
  const Straight& s = branch->straight;
  return s.end == cells && s.exits.empty() && s.loop_owners.empty();
}

}  // namespace

i32 run_case(const Op& op, const Cell& live, const Cell* code, i32 pos, i32 end, bool push) {
  if (trace::tracing_q() || trace::state.trace || !room_for_case_q()) return -1;
  const Cell* const blocks = literal_blocks(code, pos, end, 1);
  if (blocks == nullptr) return -1;
  const Cell block = *blocks;
  const i32 tail = tail_index(&block);
  const i32 head = static_cast<i32>(block.data1);
  if (head >= tail) return -1;
  const Running hold;  // the plans below, while the check mode's lock steps may collect
  Plan* const conditions = find(&block);
  if (conditions == nullptr) return -1;
  bool hit = false;
  const i32 at = quiet_conditions(*conditions, &block, head, tail, &hit);
  if (!hit) return -1;
  Cell branch = *cell_at(&block, at);
  if (type_of(&branch) != TYPE_BLOCK) return -1;
  const i32 branch_head = static_cast<i32>(branch.data1);
  const i32 branch_end = tail_index(&branch);
  Plan* const part = branch_head < branch_end ? find(&branch) : nullptr;
  if (!frameless_part_q(part, branch_end - branch_head)) {
    return run_case_framed(op, live, code, pos, push, at, -1);
  }
  Cell* const saved = stack::open_area();
  const i32 from = run_straight(*part, &branch, branch_head, branch_end, 0, nullptr);
  const Cell value = *stack::arguments();
  stack::record.top = stack::arguments();  // the area goes, as case's frames would
  stack::record.arguments = saved;
  if (from < branch_end) return run_case_framed(op, live, code, pos, push, at, from);
  deliver_untraced(&value, push);
  return pos + 1;
}

}  // namespace zel::interpreter::plan
