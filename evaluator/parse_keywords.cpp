// The keyword step of the PARSE engine: the matching keywords, `into`, and the words whose
// values are rules. The capturing and input-changing keywords are in parse_capture.cpp; the
// quick forms of any, some, opt, copy and set taken without a trace callback in parse_plain.cpp.
#include <vector>

#include "datatypes/block.h"
#include "datatypes/context.h"
#include "datatypes/logic.h"
#include "evaluator/parse_engine.h"
#include "evaluator/parse_eval.h"
#include "evaluator/parse_match.h"
#include "evaluator/word_access.h"
#include "runtime/fire.h"
#include "runtime/symbols.h"
#include "runtime/well_known_words.h"

namespace zel::parse {

// Indexed by words::Symbol and filled by init_keywords, which has to run before any keyword
// dispatch, because word_step and simple_keyword compare symbols against these ids.
i32 keyword_ids[static_cast<size_t>(words::Symbol::count)] = {};

namespace {

// The symbols that may name a keyword (every well-known word and `change`), so that a word
// naming a rule skips the keyword comparisons.
std::vector<bool> keyword_symbols;

// Grows the vector just far enough to reach the id, so the ids need not be dense; a negative id is
// ignored.
void mark_keyword(i32 symbol) {
  if (symbol < 0) return;
  if (static_cast<size_t>(symbol) >= keyword_symbols.size()) {
    keyword_symbols.resize(static_cast<size_t>(symbol) + 1);
  }
  keyword_symbols[static_cast<size_t>(symbol)] = true;
}

// An id past the end of the vector was never marked, so the bounds test answers false before any
// element is read.
bool keyword_q(i32 symbol) {
  return symbol >= 0 && static_cast<size_t>(symbol) < keyword_symbols.size() &&
         keyword_symbols[static_cast<size_t>(symbol)];
}

}  // namespace

// An id and its canonical id never change once interned, so an entry stays right for the
// runtime's life.
std::vector<u32> rule_symbols;

// Fills one cache entry on a miss. For example, id 40 resolving to canonical id 12, a keyword,
// stores 12 << 1 | 1 = 25; rule_symbol later reads 25 >> 1 = 12 and the low bit as the keyword
// flag. An entry that comes out as 0 reads as unfilled, so rule_symbol calls back here for it
// every time, with the same answer.
RuleSymbol rule_symbol_entry(size_t id) {
  if (id >= rule_symbols.size()) rule_symbols.resize(id + 1);
  const i32 s = symbol_table::resolve(static_cast<i32>(id));
  const u32 entry = static_cast<u32>(s) << 1 | (keyword_q(s) ? 1u : 0u);
  rule_symbols[id] = entry;
  return RuleSymbol{s, (entry & 1) != 0};
}

// Reads event_symbols().change, so init_event_symbols has to run first.
void init_keywords() {
  // Both caches are cleared together: the keyword bit stored in each rule_symbols entry comes from
  // keyword_symbols, so a stale entry would keep an old answer.
  keyword_symbols.clear();
  rule_symbols.clear();
  for (size_t i = 0; i < static_cast<size_t>(words::Symbol::count); ++i) {
    keyword_ids[i] = words::symbol(static_cast<words::Symbol>(i));
    mark_keyword(keyword_ids[i]);
  }
  mark_keyword(event_symbols().change);
}

namespace {

// The item types `into` may descend into: any block type, binary! or the string types; vector! and
// image! are refused whatever any_block_q answers for them.
bool series_item_q(u32 t) {
  return t != TYPE_VECTOR && t != TYPE_IMAGE &&
         (block::any_block_q(t) || t == TYPE_BINARY || t == TYPE_STRING || t == TYPE_FILE ||
          t == TYPE_URL || t == TYPE_TAG || t == TYPE_EMAIL || t == TYPE_REF);
}

}  // namespace

// Checks everything before touching the input stack. The input must be a block type, and the next
// rule cell must be a block or a word whose value is a block; otherwise parse_end is raised with
// `into` as its argument. At the end of the range the rule fails without a match event; a
// non-series item fails with one.
void Engine::into_keyword() {
  if (!block::any_block_q(type_of(in))) raise(script_error::parse_block, in);
  const Cell keyword = keyword_word(keyword_id(words::Symbol::into));
  if (rp + 1 >= rules_tail()) raise(script_error::parse_end, &keyword);
  Cell operand = *rule_at(rp + 1);
  // The word is looked up once, and only its value is checked, not any further word it might hold.
  if (type_of(&operand) == TYPE_WORD) operand = *context::get_address(&operand);
  if (type_of(&operand) != TYPE_BLOCK) raise(script_error::parse_end, &keyword);
  step = Step::check_pending;
  if (at_end()) {
    match = false;
    return;
  }
  const Cell item = *block::abs_cell_at(in, head());
  if (!series_item_q(type_of(&item))) {
    match = false;
    event(event_symbols().match);
    return;
  }
  *input_top() = *in;
  push_input(item);
  *in = item;
  code = INTO;
  step = Step::push_rule;
}

// Answers false for a symbol it does not handle, so word_step goes on to capture_keyword.
bool Engine::simple_keyword(i32 s) {
  const i32 tail = rules_tail();
  if (s == keyword_id(words::Symbol::bar)) {
    // Moving rp to the tail ends the current alternative: a rule frame on top is popped, otherwise
    // the block frame is.
    rp = tail;
    step = top_is_rule_frame() ? Step::pop_rule : Step::pop_block;
  } else if (s == keyword_id(words::Symbol::skip)) {
    // skip matches any one item unless the head is already at the end of the range; next_input
    // then moves past it.
    match = !at_end();
    step = match ? Step::next_input : Step::check_pending;
    event(event_symbols().match);
  } else if (s == keyword_id(words::Symbol::any)) {
    // The repeat bounds are (min, max), with -1 meaning unbounded: any is 0..-1, some 1..-1 and
    // opt 0..1.
    repeat_keyword(words::Symbol::any, 0, -1);
  } else if (s == keyword_id(words::Symbol::some)) {
    repeat_keyword(words::Symbol::some, 1, -1);
  } else if (s == keyword_id(words::Symbol::opt)) {
    repeat_keyword(words::Symbol::opt, 0, 1);
  } else if (s == keyword_id(words::Symbol::while_)) {
    min = 0;
    max = -1;
    code = WHILE;
    step = Step::push_rule;
  } else if (s == keyword_id(words::Symbol::to) || s == keyword_id(words::Symbol::thru)) {
    const bool to = s == keyword_id(words::Symbol::to);
    // `to end` and `thru end` push no frame: rp steps over `end` and the head jumps to range_end,
    // so with a length of 10 and a limit of 6 the head becomes 6.
    if (next_is_word(rp + 1, keyword_id(words::Symbol::end))) {
      match = true;
      event(event_symbols().match);
      ++rp;
      set_head(range_end());
      step = Step::check_pending;
    } else {
      code = to ? TO : THRU;
      step = Step::push_rule;
    }
  } else if (s == keyword_id(words::Symbol::break_) || s == keyword_id(words::Symbol::reject)) {
    // break succeeds and reject fails; both set pop and brk for pop_rule to act on, and only break
    // moves rp on by one.
    match = s == keyword_id(words::Symbol::break_);
    pop = true;
    brk = true;
    if (match) ++rp;
    event(event_symbols().match);
    step = Step::pop_rule;
  } else if (s == keyword_id(words::Symbol::fail)) {
    match = false;
    event(event_symbols().match);
    // A failure ends an enclosing rule frame when one is on top; otherwise the block looks for its
    // next alternative.
    step = top_is_rule_frame() ? Step::pop_rule : Step::find_alternative;
  } else if (s == keyword_id(words::Symbol::ahead) || s == keyword_id(words::Symbol::not_)) {
    code = s == keyword_id(words::Symbol::ahead) ? AHEAD : NOT;
    step = Step::push_rule;
  } else if (s == keyword_id(words::Symbol::into)) {
    into_keyword();
  } else if (s == keyword_id(words::Symbol::end)) {
    // end matches only when the head is at range_end; none matches anywhere and consumes nothing.
    match = at_end();
    event(event_symbols().match);
    step = Step::check_pending;
  } else if (s == keyword_id(words::Symbol::none)) {
    match = true;
    event(event_symbols().match);
    step = Step::check_pending;
  } else {
    return false;
  }
  return true;
}

// `marked` is read and then cleared at once, so it holds only for the one word it was set for.
void Engine::word_step() {
  const bool was_marked = marked;
  marked = false;
  const Cell word = *value;
  const RuleSymbol named = rule_symbol(word);
  const i32 s = named.symbol;
  if (named.keyword && (simple_keyword(s) || capture_keyword(s))) return;
  const i32 tail = rules_tail();
  if (s == keyword_id(words::Symbol::if_)) {
    // if needs a paren right after it; the paren's result is kept in `paren`, and any value other
    // than a false one counts as a match.
    if (rp + 1 >= tail || type_of(rule_at(rp + 1)) != TYPE_PAREN) {
      raise(script_error::parse_end, &word);
    }
    *value = *rule_at(++rp);
    *paren = evaluate_paren(value, saved);
    match = !logic::false_value_q(paren);
    event(event_symbols().match);
    step = Step::check_pending;
  } else if (s == keyword_id(words::Symbol::quote)) {
    // quote takes the next rule cell as a literal value to match, whatever its type.
    if (rp + 1 >= tail) raise(script_error::parse_end, &word);
    *value = *rule_at(++rp);
    step = Step::match_value;
  } else if (s == keyword_id(words::Symbol::case_)) {
    if (rp + 1 >= tail || type_of(rule_at(rp + 1)) != TYPE_WORD) {
      raise(script_error::parse_end, &word);
    }
    // The current mode is saved in `max` for the CASE frame; the new mode is 2 (case-sensitive)
    // unless the flag word's value is false, then 0.
    const Cell flag_word = *rule_at(++rp);
    const Cell* flag = context::get_address(&flag_word);
    max = mode;
    min = 0;
    mode = logic::false_value_q(flag) ? 0 : 2;
    code = CASE;
    step = Step::push_rule;
  } else {
    // Any other word is a rule by its value; an unset value raises parse-rule. A word reached
    // through match_rule matches its word value as a value, and any other value as a rule; an
    // unmarked word goes through do_action.
    const Cell rule = *interpreter::word_value(&word);
    if (type_of(&rule) == TYPE_UNSET) raise(script_error::parse_rule, &word);
    *value = rule;
    from_rule = false;
    if (!was_marked) {
      step = Step::do_action;
    } else {
      step = type_of(&rule) == TYPE_WORD ? Step::match_value : Step::match_rule;
    }
  }
}

}  // namespace zel::parse
