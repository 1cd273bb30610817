// The keyword step of the PARSE engine: the matching keywords, `into`, and the words whose
// values are rules. The capturing and input-changing keywords are in parse_capture.cpp.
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

i32 keyword_ids[static_cast<size_t>(words::Symbol::count)] = {};

namespace {

// The symbols that may name a keyword (every well-known word and `change`), so that a word
// naming a rule skips the keyword comparisons.
std::vector<bool> keyword_symbols;

void mark_keyword(i32 symbol) {
  if (symbol < 0) return;
  if (static_cast<size_t>(symbol) >= keyword_symbols.size()) {
    keyword_symbols.resize(static_cast<size_t>(symbol) + 1);
  }
  keyword_symbols[static_cast<size_t>(symbol)] = true;
}

bool keyword_q(i32 symbol) {
  return symbol >= 0 && static_cast<size_t>(symbol) < keyword_symbols.size() &&
         keyword_symbols[static_cast<size_t>(symbol)];
}

// Per symbol id as written in a rule (case variants included): its canonical id shifted left
// once, the low bit set when that id may name a keyword; 0 until first asked. An id and its
// canonical id never change once interned, so an entry stays right for the runtime's life.
std::vector<u32> rule_symbols;

struct RuleSymbol {
  i32 symbol;
  bool keyword;
};

RuleSymbol rule_symbol_entry(size_t id) {
  if (id >= rule_symbols.size()) rule_symbols.resize(id + 1);
  const i32 s = symbol_table::resolve(static_cast<i32>(id));
  const u32 entry = static_cast<u32>(s) << 1 | (keyword_q(s) ? 1u : 0u);
  rule_symbols[id] = entry;
  return RuleSymbol{s, (entry & 1) != 0};
}

inline RuleSymbol rule_symbol(const Cell& word) {
  const auto id = static_cast<size_t>(word.data2);
  const u32 entry = id < rule_symbols.size() ? rule_symbols[id] : 0;
  if (entry == 0) return rule_symbol_entry(id);
  return RuleSymbol{static_cast<i32>(entry >> 1), (entry & 1) != 0};
}

}  // namespace

void init_keywords() {
  keyword_symbols.clear();
  rule_symbols.clear();
  for (size_t i = 0; i < static_cast<size_t>(words::Symbol::count); ++i) {
    keyword_ids[i] = words::symbol(static_cast<words::Symbol>(i));
    mark_keyword(keyword_ids[i]);
  }
  mark_keyword(event_symbols().change);
}

namespace {

bool series_item_q(u32 t) {
  return t != TYPE_VECTOR && t != TYPE_IMAGE &&
         (block::any_block_q(t) || t == TYPE_BINARY || t == TYPE_STRING || t == TYPE_FILE ||
          t == TYPE_URL || t == TYPE_TAG || t == TYPE_EMAIL || t == TYPE_REF);
}

}  // namespace

void Engine::into_keyword() {
  if (!block::any_block_q(type_of(in))) raise(script_error::parse_block, in);
  const Cell keyword = keyword_word(keyword_id(words::Symbol::into));
  if (rp + 1 >= rules_tail()) raise(script_error::parse_end, &keyword);
  Cell operand = *rule_at(rp + 1);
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

bool Engine::simple_keyword(i32 s) {
  const i32 tail = rules_tail();
  if (s == keyword_id(words::Symbol::bar)) {
    rp = tail;
    step = top_is_rule_frame() ? Step::pop_rule : Step::pop_block;
  } else if (s == keyword_id(words::Symbol::skip)) {
    match = !at_end();
    step = match ? Step::next_input : Step::check_pending;
    event(event_symbols().match);
  } else if (s == keyword_id(words::Symbol::any)) {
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
    match = s == keyword_id(words::Symbol::break_);
    pop = true;
    brk = true;
    if (match) ++rp;
    event(event_symbols().match);
    step = Step::pop_rule;
  } else if (s == keyword_id(words::Symbol::fail)) {
    match = false;
    event(event_symbols().match);
    step = top_is_rule_frame() ? Step::pop_rule : Step::find_alternative;
  } else if (s == keyword_id(words::Symbol::ahead) || s == keyword_id(words::Symbol::not_)) {
    code = s == keyword_id(words::Symbol::ahead) ? AHEAD : NOT;
    step = Step::push_rule;
  } else if (s == keyword_id(words::Symbol::into)) {
    into_keyword();
  } else if (s == keyword_id(words::Symbol::end)) {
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

void Engine::word_step() {
  const bool was_marked = marked;
  marked = false;
  const Cell word = *value;
  const RuleSymbol named = rule_symbol(word);
  const i32 s = named.symbol;
  if (named.keyword && (simple_keyword(s) || capture_keyword(s))) return;
  const i32 tail = rules_tail();
  if (s == keyword_id(words::Symbol::if_)) {
    if (rp + 1 >= tail || type_of(rule_at(rp + 1)) != TYPE_PAREN) {
      raise(script_error::parse_end, &word);
    }
    *value = *rule_at(++rp);
    *paren = evaluate_paren(value, saved);
    match = !logic::false_value_q(paren);
    event(event_symbols().match);
    step = Step::check_pending;
  } else if (s == keyword_id(words::Symbol::quote)) {
    if (rp + 1 >= tail) raise(script_error::parse_end, &word);
    *value = *rule_at(++rp);
    step = Step::match_value;
  } else if (s == keyword_id(words::Symbol::case_)) {
    if (rp + 1 >= tail || type_of(rule_at(rp + 1)) != TYPE_WORD) {
      raise(script_error::parse_end, &word);
    }
    const Cell flag_word = *rule_at(++rp);
    const Cell* flag = context::get_address(&flag_word);
    max = mode;
    min = 0;
    mode = logic::false_value_q(flag) ? 0 : 2;
    code = CASE;
    step = Step::push_rule;
  } else {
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
