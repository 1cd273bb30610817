// Loop calls inside a loop body's straight part (straight_loop.h): their decoding and their call.
#include "evaluator/straight_loop.h"

#include "datatypes/natives.h"
#include "evaluator/block_plan.h"
#include "evaluator/block_run.h"
#include "evaluator/native_depth.h"
#include "evaluator/native_frame.h"
#include "evaluator/value_natives.h"
#include "runtime/stack.h"

namespace zel::interpreter::plan {

namespace {

// The natives whose first act is to make the one Body that runs their only argument block alone.
bool loop_native_q(const Cell& callee) {
  if (type_of(&callee) != TYPE_NATIVE) return false;
  const natives::Entry e = natives::entry(static_cast<i32>(callee.data1));
  return e == &natives::until_star || e == &natives::forever_star;
}

// Room for the call and whatever the inner body's runs take before their own checks, well past
// what a walk of the expression would need: the walker raises a stack overflow where it does.
bool room_q() { return native_room_q(8192) && stack::room_q(5, 16); }

// Hands the owner number to the native's Body, and takes it back should the native not take it.
class Handoff {
 public:
  Handoff(u64 owner, bool* whole) { loop_handoff = LoopHandoff{owner, whole}; }
  ~Handoff() { loop_handoff = LoopHandoff{}; }
  Handoff(const Handoff&) = delete;
  Handoff& operator=(const Handoff&) = delete;
};

}  // namespace

void note_loop_stop(Straight& s) {
  s.loop_stopped = true;
  ++loop_stops;
}

bool straight_loop(Plan& p, i32 at, StraightExpr& x) {
  const auto i = static_cast<std::size_t>(at);
  if (i + 1 >= p.ops.size()) return false;
  const Op& op = p.ops[i];
  if (op.kind != BLOCKS || op.arity != 1 || op.blocks != 1 || !loop_native_q(op.callee) ||
      type_of(&p.ops[i + 1].source) != TYPE_BLOCK) {
    return false;
  }
  x.value = VALUE_LOOP;
  x.index = static_cast<u32>(at);
  x.loop = static_cast<u32>(p.straight.loop_owners.size());
  p.straight.loop_owners.push_back(0);
  return true;
}

Plan* nested_body(Plan& p, const StraightExpr& x, AgainKind* kind) {
  const u64 owner = p.straight.loop_owners[x.loop];
  Plan* const body = cached(&p.straight.copies[x.value_at + 1u]);
  if (body == nullptr || owner == 0) return nullptr;
  const Straight& s = body->straight;
  if (s.owner != owner || s.program_state <= 0 || !s.loop_owners.empty() ||
      s.trust_stored.size() > kNestedStores || !room_q()) {
    return nullptr;
  }
  for (const StraightExpr& e : s.exprs) {
    if (e.path) return nullptr;
  }
  const natives::Entry e = natives::entry(static_cast<i32>(p.ops[x.index].callee.data1));
  *kind = e == &natives::until_star ? AGAIN_UNTIL : AGAIN_ALWAYS;
  return body;
}

LoopRun call_straight_loop(Plan& p, const StraightExpr& x, const Cell* code, i32 head, u64 owner,
                           const Straight** inner) {
  *inner = nullptr;
  if (!room_q()) return LOOP_NOT_RUN;
  const Op& op = p.ops[x.index];
  const Cell* const word = cell_at(code, head + x.value_at);
  const CodeGuard guard;  // where the walker's run of the expression would point
  state.block = code;
  state.index = head + x.value_at;
  stack::reset();
  const u64 stops = loop_stops;
  bool whole = true;
  {
    const Handoff handoff(owner, &whole);
    PlannedNativeFrame frame(op.callee, *word);
    stack::push(word + 1);  // the block, a copy in the native's argument cell
    frame.run([&] { natives::entry(static_cast<i32>(op.callee.data1))(false, kNoRefinements); },
              false);
  }
  if (exiting()) return LOOP_EXIT;
  if (!whole || loop_stops != stops) return LOOP_PARTLY;
  // found again: the check mode's lock steps may have moved the block's cells
  const Plan* body = cached(cell_at(code, head + x.value_at + 1));
  if (body != nullptr && body->straight.owner == owner) *inner = &body->straight;
  return LOOP_WHOLE;
}

}  // namespace zel::interpreter::plan
