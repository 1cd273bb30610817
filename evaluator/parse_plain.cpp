// The next-action step, and its quick form for runs without a /trace callback.
//
// Without a callback no event is seen, so the quick form runs the steps of one rule element after
// another in one call, with no trip through the step dispatch, as long as each ends ready for
// the next element: the fetch, a literal char!, bitset! or string! matched in place, a word's
// step (any, some, opt and rule words straight to their branch) and the do-action step of the
// value a rule word names, the push of a sub-rule block, the pop of a block run to its end. Each
// is the same step function, or the same test, that the general path would reach next, so the
// rule stack, the registers and the errors are those of the general path. Two forms take
// several steps in one and leave the engine as those steps would: copy or set of a char or
// charset repeat (push, repeat, pop of the capture frame), and the next round of a repeated
// sub-rule block (pop of the block frame, the count, the fetch and push of the rule anew). Any
// other step (a rule frame's push or pop, an alternative, the end) goes back to the dispatch.
#include "evaluator/parse_engine.h"
#include "evaluator/parse_eval.h"
#include "evaluator/parse_match.h"

namespace zel::parse {

void Engine::next_action() {
  if (!callback) {
    next_plain();
    return;
  }
  const i32 tail = rules_tail();
  if (rp < tail) ++rp;
  if (rp >= tail) {
    step = top_is_rule_frame() ? Step::pop_rule : Step::pop_block;
    return;
  }
  event(event_symbols().fetch);
  *value = *rule_at(rp);
  from_rule = true;
  step = Step::do_action;
}

void Engine::match_plain() {
  const SeriesBuffer* s = memory::series_of(in->data2);
  if (memory::unit_of(s) == 1 && kind_of(in) == InputKind::string) {
    const i32 units = static_cast<i32>(s->tail - s->offset);
    const i32 end = limit > 0 && limit < units ? limit : units;
    const i32 at = head();
    if (at < end) {
      const i32 advance = match_narrow(arena::at(s->offset), at, end, value, mode);
      if (advance != kOtherValue) {
        match = advance != kNoMatch;
        if (match) set_head(at + advance);
        step = Step::check_pending;
        return;
      }
    }
  }
  match_value();
}

void Engine::act() {
  switch (type_of(value)) {
    case TYPE_STRING:
    case TYPE_CHAR:
    case TYPE_BITSET: match_plain(); return;
    case TYPE_BLOCK:
      pending_block = true;
      push_block();
      return;
    default: do_action(); return;
  }
}

void Engine::next_plain() {
  for (;;) {
    const i32 tail = rules_tail();
    if (rp < tail) ++rp;
    if (rp >= tail) {
      if (top_is_rule_frame()) {
        step = Step::pop_rule;
        return;
      }
      if (!(repeat_under_block() && repeat_block())) pop_block();
    } else {
      *value = *rule_at(rp);
      from_rule = true;
      if (type_of(value) != TYPE_WORD) {
        act();
      } else {
        plain_word();
        if (step == Step::do_action) act();  // the value of a word naming a rule
      }
      if (step == Step::next_input) {
        set_head(head() + 1);
        step = Step::check_pending;
      }
      if (step == Step::check_pending) step = after_match();
    }
    if (step != Step::next_action) return;
  }
}

}  // namespace zel::parse
