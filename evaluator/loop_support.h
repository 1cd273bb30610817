// The loop support routines: they run one body inside the loop frame and read the state the
// loops keep in cells just below their frame (counted back from the frame's arguments base):
// - foreach: arguments-2 a copy of the series (its index advances), arguments-1 the word or
//   the block of words;
// - remove-each: arguments-3 an integer! (words per step), then as foreach;
// - forall: arguments-2 the series the loop started with, arguments-1 the word.
// Nothing is allocated per iteration; words and values are staged in the frame's own cells.
#pragma once
#include "datatypes/constants.h"
#include "datatypes/object.h"
#include "evaluator/block_run.h"
#include "evaluator/held_plan.h"
#include "evaluator/straight_loop.h"
#include "runtime/cell.h"

namespace zel::natives::loop {

// What a body run left behind.
enum Outcome {
  NEXT,    // the body ended normally or with continue
  BROKEN,  // break: the loop frame is current and its result is the break value
  LEFT,    // another exit passes through: return at once, without touching the frames
};

// Opens the loop frame named `<body>`.
inline void open_frame() {
  const Cell body{TYPE_WORD, 0, stack::record.roles.body, kNoWordIndex};
  stack::mark(&body, stack::LOOP << stack::kTypeShift);
}
// A loop's body block (an argument cell of the loop native: the value stack roots it), run once
// per iteration in the loop frame with its value in the frame's arguments[0]; run() consumes a
// pending break or continue, and `continued` is told whether continue ended the run.
//
// A run is the block evaluation every block gets (block_run.h), less what cannot change between
// two iterations: the plan is looked up once per loop (again after a collection, which drops
// plans, and while the block has none yet) and kept alive by the loop's own Running; the value
// area of the block would open at the loop frame's arguments, so none is opened; the plan's
// straight part (block_plan.h) runs first, the general run taking what it leaves. A run while
// tracing, or while a trace run is active, is the full block evaluation with its events.
//
// A body made `alone` is the only code its loop runs between two of its runs, bar the loop's own
// bookkeeping and a store it tells of (written): its straight part may then be trusted from one
// run to the next (see interpreter::plan::Straight).
class Body {
 public:
  explicit Body(Cell* body, bool alone = false) : cell_(body), index_(body->data1), plan_(body) {
    if (alone) owner_ = take_owner();
  }

  // The loop stores into the value cell of `word` (a cell it keeps) between two runs, with
  // assign_direct; any other store must distrust.
  void stores_into(const Cell* word) { written_ = word; }
  // The loop runs what the body's trust does not cover between two runs: no trust from now on.
  void distrust() { owner_ = 0; }

  // `again` (null: none): what the loop does between two runs, taken by the straight part's
  // trusted runs to run the body again at once (interpreter::plan::LoopAgain); the outcome is
  // then the last run's.
  [[gnu::always_inline]] Outcome run(bool* continued = nullptr,
                                     const interpreter::plan::LoopAgain* again = nullptr) {
    stack::reset();
    if (interpreter::trace::tracing_q() || interpreter::trace::state.trace) {
      owner_ = 0;  // the trace's run ends any trust
      *whole_ = false;
      interpreter::run_block(*cell_, true, nullptr, true);
    } else {
      run_quiet(again);
    }
    cell_->data1 = index_;  // the run may clamp it to the tail; the next one starts afresh
    const u32 code = stack::pending();
    if (continued) *continued = code == stack::kContinue;
    if (code == 0) return NEXT;
    if (code == stack::kContinue) {
      stack::set_pending(0);
      return NEXT;
    }
    if (code == stack::kBreak) {
      stack::set_pending(0);
      return BROKEN;
    }
    return LEFT;
  }

 private:
  [[gnu::always_inline]] void run_quiet(const interpreter::plan::LoopAgain* again) {
    i32 end = interpreter::tail_index(cell_);
    if (static_cast<i32>(index_) > end) cell_->data1 = static_cast<u32>(end);
    const i32 head = static_cast<i32>(cell_->data1);
    if (head >= end) {
      *whole_ = false;
      stack::set_last_keep(&constants::unset_value);
      return;
    }
    interpreter::plan::Plan* const plan = plan_.get();
    i32 from = head;
    // the straight part neither raises nor reads the current code: a body it runs whole leaves
    // that untouched
    if (plan != nullptr && plan->straight.end != 0) {
      from = interpreter::plan::run_straight(*plan, cell_, head, end, owner_, written_, again);
      if (from >= end || interpreter::exiting()) return;  // its value delivered, or an exit
      if (from > head) stack::reset();
    }
    *whole_ = false;
    const interpreter::CodeGuard guard;
    interpreter::state.block = cell_;
    if (!interpreter::run_expressions(*cell_, plan, from, end, stack::current())) return;
    stack::keep();
  }

  // The owner number a straight run calling this loop hands over (straight_loop.h), else a new
  // one.
  u64 take_owner() {
    interpreter::plan::LoopHandoff& h = interpreter::plan::loop_handoff;
    if (h.whole == nullptr) return ++interpreter::plan::straight_owners;
    whole_ = h.whole;
    const u64 owner = h.owner;
    h = interpreter::plan::LoopHandoff{};
    return owner;
  }

  Cell* cell_;
  u32 index_;
  interpreter::plan::HeldPlan plan_;
  u64 owner_ = 0;  // the loop run's number (see interpreter::plan::Straight), 0: no trust
  const Cell* written_ = nullptr;  // the word the loop stores into between two runs, or null
  // Told when a run does not run whole through the straight part (or an exit from it): the
  // handing straight run's flag, else `unwatched`.
  bool unwatched_ = true;
  bool* whole_ = &unwatched_;
};

// A float! counter truncated toward zero (counts outside 32 bits give -2147483648).
void coerce_counter(Cell* cell);

// 1 while values remain after the series' index.
bool values_left_q(const Cell* series);
// Sets the single word from the value at the series' index and advances it by one.
bool foreach_next();
// Sets the n words of the block from the next n values (none! past the tail), advancing by n.
bool foreach_next_block(i32 n);
// foreach_next_block for a map and a block of two words: the next live key and value.
bool foreach_next_pair();
// Sets word i of the block to value i of the values (the whole value when the values are not
// a block or only? is set); checks every word first: not an any-word raises `invalid-arg`, an
// unset! value without any? raises `need-value`; some? skips none! values.
void set_many(const Cell* words, const Cell* values, i32 from, i32 n, const object::SetArgs& args);
// Removes the n values just visited when the loop frame's arguments[0] is true.
void remove_each_next(i32 n);

}  // namespace zel::natives::loop
