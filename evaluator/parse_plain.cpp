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
// These quick forms live in this file with the loop so that it has them at hand to inline.
#include "evaluator/parse_engine.h"
#include "evaluator/parse_eval.h"
#include "evaluator/parse_match.h"
#include "evaluator/word_access.h"
#include "runtime/error_ids.h"
#include "runtime/well_known_words.h"

namespace zel::parse {

// The char or charset in `value` repeated from the head, lo to hi times (hi -1: unbounded), as
// repeat_value counts it; `end` gets the position after the last unit counted.
inline bool Engine::repeat_units(i32 lo, i32 hi, i32* end) {
  const i32 at = head();
  const SeriesBuffer* s = memory::series_of(in->data2);
  if (type_of(value) == TYPE_BITSET && memory::unit_of(s) == 1 &&
      kind_of(in) == InputKind::string) {
    // one-byte text: counted here, without repeat_value's general set-up
    const i32 range = range_end();
    const i32 stop = hi < 0 || range - at < hi ? range : at + hi;
    const i32 count =
        count_narrow(arena::at(s->offset), at, stop, Members(memory::series_of(value->data2)));
    *end = at + count;
    return count >= lo;
  }
  i32 count = 0;
  *end = at;
  return repeat_value(in, at, range_end(), value, lo, hi, mode, &count, end);
}

// any, some or opt of a char or a charset, given or through a word, in a run without a trace
// callback: the units are counted at once, leaving the engine as the rule frame that the general
// path pushes, matches and pops would leave it.
bool Engine::quick_repeat() {
  if (callback) return false;
  Cell rule = *rule_at(rp + 1);
  const bool through_word = type_of(&rule) == TYPE_WORD;
  if (through_word ? rule_symbol(rule).keyword
                   : type_of(&rule) != TYPE_BITSET && type_of(&rule) != TYPE_CHAR) {
    return false;
  }
  check_stacks();
  if (through_word) rule = *interpreter::word_value(&rule);
  if (type_of(&rule) != TYPE_BITSET && type_of(&rule) != TYPE_CHAR) return false;
  ++rp;
  *value = rule;
  from_rule = !through_word;
  extra = 0;
  i32 end = head();
  const bool ok = repeat_units(min, max, &end);
  match = ok || min == 0;
  if (ok) set_head(end);
  return true;
}

// copy or set of a word, then any, some or opt of a char or a charset, given or through a word,
// in a run without a trace callback: the units are counted and the word set at once, leaving
// the engine as the general path's push of the capture frame, the repeat and the frame's pop
// would leave it (the stack checks of both pushes included). Any other form changes nothing
// and answers false.
bool Engine::quick_capture(i32 c) {
  if (callback || rp + 3 >= rules_tail()) return false;
  const Cell* target = rule_at(rp + 1);
  const Cell* keyword = rule_at(rp + 2);
  if (type_of(target) != TYPE_WORD || type_of(keyword) != TYPE_WORD) return false;
  const RuleSymbol named = rule_symbol(*keyword);
  if (!named.keyword) return false;
  i32 lo = 0;
  i32 hi = -1;
  if (named.symbol == keyword_id(words::Symbol::some)) {
    lo = 1;
  } else if (named.symbol == keyword_id(words::Symbol::opt)) {
    hi = 1;
  } else if (named.symbol != keyword_id(words::Symbol::any)) {
    return false;
  }
  const Cell* rule = rule_at(rp + 3);
  const bool through_word = type_of(rule) == TYPE_WORD;
  if (through_word) {
    if (rule_symbol(*rule).keyword) return false;
    rule = interpreter::direct_value(rule);
    if (rule == nullptr) return false;
  }
  if (type_of(rule) != TYPE_BITSET && type_of(rule) != TYPE_CHAR) return false;
  const Cell word = *target;
  *value = *rule;
  check_stacks();
  if (buffer_cells(&stacks.rules) + 3 > kStackLimit) stack_overflow();
  rp += 3;
  from_rule = !through_word;
  marked = false;
  extra = 0;
  min = lo;
  max = hi;
  code = REPEAT;
  const i32 start = head();
  i32 end = start;
  const bool ok = repeat_units(lo, hi, &end);
  match = ok || lo == 0;
  if (ok) set_head(end);
  if (match) capture(c, word, start);
  if (top_is_rule_frame()) set_field(rule_top(2), 2, c);
  pop = false;
  step = Step::check_pending;
  return true;
}

void Engine::repeat_keyword(words::Symbol k, i32 lo, i32 hi) {
  if (rp + 1 >= rules_tail()) {
    const Cell keyword = keyword_word(keyword_id(k));
    raise(script_error::parse_end, &keyword);
  }
  min = lo;
  max = hi;
  code = REPEAT;
  step = quick_repeat() ? Step::check_pending : Step::push_rule;
}

// word_step for the quick path of next-action: a word naming a rule and any, some or opt go
// straight to their branch, copy and set of a char or charset repeat are taken at once, the
// other keywords go through word_step.
void Engine::plain_word() {
  const RuleSymbol named = rule_symbol(*value);
  const i32 s = named.symbol;
  if (named.keyword) {
    if (s == keyword_id(words::Symbol::any)) {
      repeat_keyword(words::Symbol::any, 0, -1);
    } else if (s == keyword_id(words::Symbol::some)) {
      repeat_keyword(words::Symbol::some, 1, -1);
    } else if (s == keyword_id(words::Symbol::opt)) {
      repeat_keyword(words::Symbol::opt, 0, 1);
    } else if (s == keyword_id(words::Symbol::copy) && quick_capture(COPY)) {
    } else if (s == keyword_id(words::Symbol::set) && quick_capture(SET)) {
    } else {
      word_step();
    }
    return;
  }
  const Cell rule = *interpreter::word_value(value);
  if (type_of(&rule) == TYPE_UNSET) raise(script_error::parse_rule, value);
  *value = rule;
  from_rule = false;
  step = Step::do_action;
}

// The end of a sub-rule block run as the rule of a repeat frame (some, any, counts) that goes
// round again, in a run without a trace callback. The general path pops the block frame,
// counts the round in the repeat frame, fetches the rule after the repeat keyword anew and
// pushes a block frame for it. When that fetch is again a block, given or as the value of a
// word naming a rule, this leaves the engine as those steps would, keeping the block frame and
// setting its fields in place; otherwise (the round ends the repeat, or the rule is now
// something else) it changes nothing and answers false.
bool Engine::repeat_block() {
  if (callback || !match || brk || rule_count() < 6) return false;
  // The repeat frame (counter, position, code) under the block frame (none, position, the
  // enclosing block); nothing below allocates, so the address holds to the end.
  Cell* const frames = rule_top(6);
  if (type_of(&frames[2]) != TYPE_PAIR || pair_x(&frames[2]) != REPEAT) return false;
  const i32 count = field(&frames[0], 2);
  const i32 hi = field(&frames[0], 1);
  if (hi >= 0 && count >= hi) return false;
  const i32 at = head();
  const i32 left = input_length() - at;
  if (at == field(&frames[1], 1) && left >= field(&frames[1], 2)) return false;  // no progress
  const Cell& enclosing = frames[5];
  const i32 index = field(&frames[1], 0) + 1;
  const SeriesBuffer* s = memory::series_of(enclosing.data2);
  if (index >= static_cast<i32>((s->tail - s->offset) / sizeof(Cell))) return false;
  const Cell* rule = arena::as<Cell>(s->offset) + index;
  const bool through_word = type_of(rule) == TYPE_WORD;
  if (through_word) {
    if (rule_symbol(*rule).keyword) return false;
    rule = interpreter::direct_value(rule);
    if (rule == nullptr) return false;
  }
  if (type_of(rule) != TYPE_BLOCK) return false;
  set_field(&frames[1], 1, at);
  set_field(&frames[1], 2, left);
  set_field(&frames[0], 2, count + 1);
  frames[4] = triple(index, at, left);
  walked_to_end = true;
  pop = false;
  *value = *rule;
  from_rule = !through_word;
  pending_block = false;
  const bool same = value->data2 == enclosing.data2 && value->data1 == enclosing.data1;
  *rules = same ? enclosing : *value;
  rp = rules_head() - 1;
  match = true;
  step = Step::next_action;
  return true;
}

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

// Flattened: the steps it runs one after another are inlined into the loop, which takes the
// calls, and the reloads of the registers after them, out of the most frequent path.
[[gnu::flatten]] void Engine::next_plain() {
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
