// Evaluating a block in the current frame, inline, so that planned code takes fewer C++ levels:
// a planned function call runs its body block in its own C++ frame, a planned paren its block,
// the call of if or either its branch, a loop its body. eval_block_rooted and eval_block_planned
// are its other users.
#pragma once
#include <algorithm>
#include <type_traits>

#include "datatypes/constants.h"
#include "datatypes/typeset.h"
#include "evaluator/block_plan.h"
#include "evaluator/code_access.h"
#include "evaluator/compiled_support.h"
#include "evaluator/infix_fast.h"
#include "evaluator/interpreter.h"
#include "evaluator/trace_events.h"
#include "evaluator/truth.h"
#include "evaluator/word_access.h"
#include "runtime/fire.h"
#include "runtime/stack.h"
#include "runtime/throw.h"

namespace zel::interpreter {

// The innermost block under evaluation, at the expression that raised, becomes the error's
// `near` (the blocks outside find it set).
void set_near(const FiredError& e);

// Runs `run` (true when the block ran to its end, false when an exit is pending) as every run of
// a block's expressions is guarded: an error passes with its `near` set; a loop or function exit
// thrown across native code to `caller`, the frame the block runs in, becomes pending again.
template <class F>
[[gnu::always_inline]] inline bool guarded_run(const stack::Frame* caller, F&& run) {
  try {
    return run();
  } catch (const FiredError& e) {
    set_near(e);
    throw;
  } catch (const runtime::Throw& t) {
    if (t.code < stack::kExit || t.code > stack::kBreak || stack::current() != caller) throw;
    stack::set_pending(t.code);
    return false;
  }
}

// Runs the expressions of `code` from `head` on in the current value area, the current code
// already pointing at the block: through `plan` when given, else the walker; `end` is clamped to
// the live tail between expressions (not after the last: a caller reporting it clamps it again).
// Answers true when they ran to the end, false when an exit is pending (the area is then left as
// the exit's walk set it). An error passes with its `near` set; a loop or function exit thrown
// across native code to `caller`, the frame the block runs in, becomes pending again.
// kHold: the run holds the plans in use (plan::Running); a block run inside a planned run needs
// no hold of its own, the outer one keeps every plan alive until it ends.
template <bool kHold = true>
[[gnu::always_inline]] inline bool run_expressions(Cell& code, plan::Plan* plan, i32 head, i32& end,
                                                   const stack::Frame* caller) {
  struct NoHold {};
  [[maybe_unused]] const std::conditional_t<kHold, plan::Running, NoHold> in_use;
  // inlined whole into the guard: a loop runs its body's block through here at every pass
  const auto run = [&]() __attribute__((always_inline)) {
    for (i32 pos = head;;) {
      state.index = pos;
      pos = plan ? plan::run_expression(*plan, &code, pos, end, false, false)
                 : eval_expression(&code, pos, end, false, false, false);
      if (exiting()) return false;
      if (pos >= end) return true;  // the live tail only ever lowers the end
      const i32 live = tail_index(&code);
      if (live < end) {
        end = live;
        if (pos >= end) return true;
      }
      stack::reset();
    }
  };
  return guarded_run(caller, run);
}

// Restores the current code in every outcome. The block it points at is the rooted code cell
// of an enclosing evaluation, so nothing here needs a root of its own.
class CodeGuard {
 public:
  CodeGuard() : saved_(state) {}
  ~CodeGuard() { state = saved_; }
  CodeGuard(const CodeGuard&) = delete;
  CodeGuard& operator=(const CodeGuard&) = delete;

 private:
  State saved_;
};

// Stands for trace::CodeScope where no trace run is active when a block starts.
struct NoCodeScope {
  NoCodeScope(const Cell*, i32) {}
};

// How a block run starts: kTraced when a trace run is active (events, a trace code scope, no
// plan); kNested for a run inside a planned run, where no trace run is active and the outer
// run holds the plans; else the common run, which holds the plans it uses. Events are sent only
// while a trace run is active (state.tracing implies state.trace), so the other two send none.
enum class BlockRun { kCommon, kTraced, kNested };

// eval_block_rooted through `plan`, or the plan found for the block when find_plan?.
template <BlockRun kRun>
[[gnu::always_inline]] inline void run_block_in(Cell& code, bool chain, plan::Plan* plan,
                                                bool find_plan) {
  constexpr bool kTraced = kRun == BlockRun::kTraced;
  i32 end = clamp_to_tail(&code);
  const i32 head = static_cast<i32>(code.data1);
  CodeGuard guard;
  const std::conditional_t<kTraced, trace::CodeScope, NoCodeScope> scope(&code, head);
  stack::Frame* const caller = stack::current();
  Cell* const saved = stack::open_area();
  if (kTraced && trace::tracing_q()) trace::fire_event(trace::ENTER, &code, 0, nullptr, nullptr);
  if (head >= end) {
    stack::set_last_keep(&constants::unset_value);
  } else {
    state.block = &code;
    if (kTraced) plan = nullptr;
    else if (find_plan) plan = plan::find(&code);
    if (!run_expressions<kRun != BlockRun::kNested>(code, plan, head, end, caller)) return;
  }
  if (kTraced && trace::tracing_q()) {
    end = std::min(end, tail_index(&code));  // the block may have shrunk while it ran
    trace::fire_event(trace::EXIT, &code, end - head, nullptr, stack::arguments());
  }
  if (chain) stack::close_area_last(saved);
  else stack::close_area(saved);
}

[[gnu::noinline]] inline void run_block_traced(Cell& code, bool chain) {
  run_block_in<BlockRun::kTraced>(code, chain, nullptr, false);
}

// eval_block_rooted through `plan`, or the plan found for the block when find_plan?.
[[gnu::always_inline]] inline void run_block(Cell& code, bool chain, plan::Plan* plan,
                                             bool find_plan) {
  if (trace::state.trace) [[unlikely]] {
    run_block_traced(code, chain);  // a trace run takes no plan
    return;
  }
  run_block_in<BlockRun::kCommon>(code, chain, plan, find_plan);
}

// run_block for a block run inside a planned run (so no trace run is active).
[[gnu::always_inline]] inline void run_block_nested(Cell& code, bool chain, plan::Plan* plan,
                                                    bool find_plan) {
  run_block_in<BlockRun::kNested>(code, chain, plan, find_plan);
}

// A literal of a type that evaluates to itself.
inline bool inert_q(u32 type) {
  switch (type) {
    case TYPE_NONE:
    case TYPE_LOGIC:
    case TYPE_BLOCK:
    case TYPE_STRING:
    case TYPE_CHAR:
    case TYPE_INTEGER:
    case TYPE_FLOAT: return true;
    default: return false;
  }
}

// What the cell delivers alone, with no call and nothing to be seen by anyone: a literal that
// evaluates to itself, or the value of a word holding a plain value; else null.
[[gnu::always_inline]] inline const Cell* lone_value(const Cell* cell) {
  const u32 t = type_of(cell);
  if (t == TYPE_WORD) return plain_value(cell);
  return inert_q(t) ? cell : nullptr;
}

// The value of a branch block of one cell holding a plain value (either's `[n]`), which is
// that value with no block to run and nothing its run could raise or send; else null.
[[gnu::always_inline]] inline const Cell* lone_branch(const Cell* branch) {
  const i32 head = static_cast<i32>(branch->data1);
  return tail_index(branch) - head == 1 ? lone_value(cell_at(branch, head)) : nullptr;
}

// The end of a set-word's evaluation, its word and value the open frame's two arguments (the
// value on top): the value stored, change handlers included, left as the expression's value, and
// the frame closed. kTraced: a trace run may be active (the walker's set-word); a planned one
// runs only while none is, and whatever its value ran ended any trace run it started, so it has
// no event to send.
template <bool kTraced = true>
[[gnu::always_inline]] inline void finish_set_word(bool push) {
  Cell* const args = stack::arguments();
  if (kTraced && trace::tracing_q()) trace::fire_event(trace::SET, nullptr, -1, &args[0], &args[1]);
  word::set_checked(&args[0]);
  stack::set_last(&args[1]);
  if (push) stack::unwind();
  else stack::unwind_last();
}

// The lone argument at `pos` of a call that may be answered without the walk: its lone_value,
// accepted by the argument's `typeset` (else the call would raise), with no operator after it
// (which would take it as its left operand). Null otherwise. `end` is at most the code's tail.
[[gnu::always_inline]] inline const Cell* lone_argument(const Cell* code, i32 pos, i32 end,
                                                        const Cell* typeset) {
  if (pos >= end) return nullptr;
  const Cell* value = lone_value(cell_at(code, pos));
  if (value == nullptr || !typeset::has_q(typeset, type_of(value))) return nullptr;
  return pos + 1 < end && infix_op(code, pos + 1) != nullptr ? nullptr : value;
}

// The running if (either? false) or either: the chosen branch block chained into the native's
// arguments[0], none when if's condition fails. Inline in the natives and in the call of a
// native taking literal blocks, which so runs the branch without the native's entry; kNested
// when that call is made by a planned run (no trace run is active).
template <bool kNested = false>
[[gnu::always_inline]] inline void run_branch(bool either) {
  Cell* const args = stack::arguments();
  Cell* branch;
  if (either) {
    branch = natives::strict_true_q(args) ? &args[1] : &args[2];
  } else if (natives::true_q(args)) {
    branch = &args[1];
  } else {
    stack::set_last_keep(&constants::none_value);
    return;
  }
  // an argument cell of the running native: the value stack roots it and it outlives the run
  const i32 head = static_cast<i32>(branch->data1);
  if (either && tail_index(branch) - head == 1 && (kNested || !trace::state.trace)) {
    // a branch of one plain value (such as [n]) is that value, with no block to run and nothing
    // its run could raise or send; taken for either only, whose one-cell branches are mostly
    // values, while if's are mostly calls ([break]) that would pay the test
    if (const Cell* v = lone_value(cell_at(branch, head))) {
      const Cell value = *v;  // the walker's lock step below may move the context's values
      if (plan::check_mode) plan::check_value(branch, head, 1, &value);
      *args = value;
      stack::keep();
      return;
    }
  }
  if (kNested) run_block_nested(*branch, true, nullptr, true);
  else run_block(*branch, true, nullptr, true);
  if (!exiting()) stack::keep();
}

}  // namespace zel::interpreter
