// The pop-rule step of the PARSE engine: what a rule frame does when its sub-rule has ended
// (repetition rounds, to/thru retries, not, into, ahead, case), then the frame's removal.
#include "evaluator/parse_engine.h"
#include "evaluator/parse_eval.h"
#include "evaluator/parse_match.h"
#include "runtime/runtime_errors.h"
#include "runtime/well_known_words.h"

namespace zel::parse {

// The counter cell holds (minimum, maximum or -1, rounds), and the position cell holds (rule
// start, head, remaining length) from the previous round.
void Engine::pop_repeat(i32 c) {
  Cell* counter = rule_top(3);
  Cell* position = rule_top(2);
  const i32 count = field(counter, 2);
  const i32 lo = field(counter, 0);
  const i32 hi = field(counter, 1);
  bool loop = match && (hi < 0 || count < hi);
  // This is a REPEAT round that made no progress: the head is where it was saved and at least as
  // much input remains. For example, saved head 4 with 6 left and the head again at 4 ends the
  // loop instead of spinning.
  if (c == REPEAT && head() == field(position, 1) &&
      input_length() - head() >= field(position, 2)) {
    loop = false;
    brk = false;
  }
  if (brk) {
    loop = false;
    brk = false;
  }
  if (loop) {
    set_field(position, 1, head());
    set_field(position, 2, input_length() - head());
    set_field(counter, 2, count + 1);
    // Rewinding rp to the rule start and clearing `pop` keeps the frame, so the next fetch runs
    // the sub-rule again.
    rp = field(position, 0);
    pop = false;
    event(event_symbols().iterate);
    step = Step::next_action;
    return;
  }
  if (match && count < lo) match = false;
  // Once the last round fails, the repeat succeeds if the rounds before it meet the minimum. For
  // example, with some (lo 1), round 2 failing gives count 2, and 2 - 1 >= 1 holds.
  if (!match) match = count - 1 >= lo || lo == 0;
}

// On a match, TO moves the head back to where the match started, while THRU stays after it. On a
// failure, the rule is retried one unit further on until the range end.
void Engine::pop_to_thru(i32 c) {
  Cell* position = rule_top(2);
  if (match) {
    if (c == TO) set_head(field(position, 1));
    return;
  }
  const i32 start = field(position, 1);
  if (start >= range_end()) {
    match = false;
    return;
  }
  set_head(start + 1);
  set_field(position, 1, head());
  rp = field(position, 0);
  pop = false;
  event(event_symbols().pop);
  event(event_symbols().iterate);
  step = Step::next_action;
}

// The sub-input must be consumed in full. The outer series is then restored, and its head steps
// past the value that was entered.
void Engine::pop_into() {
  if (!at_end()) match = false;
  drop_input();
  *in = *input_top();
  if (!walked_to_end) match = false;
  if (match) set_head(head() + 1);
}

// When the top is not a rule frame, the pending `pop` flag decides between popping a block and
// fetching the next rule. The handlers clear `pop` to keep the frame for another round.
void Engine::pop_rule() {
  if (!top_is_rule_frame()) {
    if (pop) {
      pop = false;
      step = Step::pop_block;
    } else {
      step = Step::next_action;
    }
    return;
  }
  pop = true;
  step = Step::check_pending;
  const i32 c = pair_x(rule_top(1));
  switch (c) {
    case REPEAT:
    case WHILE: pop_repeat(c); break;
    case TO:
    case THRU: pop_to_thru(c); break;
    case NOT: match = !match; break;
    case INTO: pop_into(); break;
    case AHEAD: set_head(field(rule_top(2), 1)); break;
    case CASE: mode = field(rule_top(3), 1); break;
    default:
      // Codes not listed here are left to pop_capture, and a code it also rejects is a runtime
      // error.
      if (!pop_capture(c)) runtime::error(runtime::kErrorNoSwitchMatch, 0);
      break;
  }
  if (!pop) return;
  pop = false;
  event(event_symbols().pop);
  drop_rule_cells(3);
  if (top_is_rule_frame()) set_field(rule_top(2), 2, c);
  step = Step::check_pending;
}

}  // namespace zel::parse
