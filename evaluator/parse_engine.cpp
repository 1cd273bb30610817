// The PARSE state machine: entry and exit, the block and rule frames, the fetch of rule values
// and the dispatch on their types, alternatives and the final verdict.
#include "evaluator/parse_engine.h"

#include "datatypes/block.h"
#include "datatypes/constants.h"
#include "datatypes/context.h"
#include "datatypes/logic.h"
#include "datatypes/typeset.h"
#include "evaluator/parse.h"
#include "evaluator/parse_eval.h"
#include "evaluator/parse_match.h"
#include "runtime/fire.h"
#include "runtime/memory.h"
#include "runtime/runtime_errors.h"
#include "runtime/stack.h"
#include "runtime/symbols.h"
#include "runtime/well_known_words.h"

namespace zel::parse {

// A word! with no word index, used to name a keyword in errors.
Cell keyword_word(i32 symbol) { return Cell{TYPE_WORD, 0, static_cast<u32>(symbol), kNoWordIndex}; }

void raise(int id, const Cell* arg) {
  // The argument is copied onto this frame before firing; a null passes no argument.
  const Cell a = arg ? *arg : Cell{};
  fire(ErrorCategory::script, id, arg ? &a : nullptr);
}

bool Engine::next_is_word(i32 at, i32 symbol) const {
  if (at >= rules_tail()) return false;
  const Cell* c = rule_at(at);
  // Compares the symbol the table resolves the word to. find_alternative compares `|` by data2
  // directly.
  return type_of(c) == TYPE_WORD && symbol_table::resolve(static_cast<i32>(c->data2)) == symbol;
}

void Engine::fire_callback(i32 symbol) {
  // Index 0 is reported while rp is before the rules' head. A false answer from the callback
  // throws StopRun, which process turns into a logic! answer.
  const i32 index = rp < rules_head() ? 0 : rp;
  if (!fire_event(callback, symbol, match, rules, in, index, saved)) throw StopRun{};
}

void Engine::push_rule() {
  check_stacks();
  // A frame is three cells. The first is the counter: the copy/set word, or min/max/1. The second
  // is the position (rule index, head, input left). The third is the code/extra pair.
  const Cell counter = (code == COPY || code == SET) ? *rule_at(rp) : triple(min, max, 1);
  push_rule_cells(counter, triple(rp, head(), input_length() - head()), pair(code, extra));
  // extra is cleared so a pick flag never reaches a later frame.
  extra = 0;
  if (rp < rules_tail()) ++rp;
  // At the end of the rules, value keeps its old content; match_rule then reports the missing
  // operand.
  if (rp < rules_tail()) *value = *rule_at(rp);
  from_rule = true;
  event(event_symbols().push);
  step = Step::match_rule;
}

void Engine::find_alternative() {
  // On failure the head goes back to where the current frame began, then the scan looks for `|`.
  // When one is found the run goes on after it with match true; otherwise the block fails.
  set_head(field(rule_top(2), 1));
  const i32 bar = keyword_id(words::Symbol::bar);
  const i32 tail = rules_tail();
  for (i32 i = rp < rules_head() ? rules_head() : rp; i < tail; ++i) {
    const Cell* c = rule_at(i);
    if (type_of(c) == TYPE_WORD && static_cast<i32>(c->data2) == bar) {
      rp = i;
      match = true;
      step = Step::next_action;
      return;
    }
  }
  step = Step::pop_block;
}

void Engine::end_step() {
  // A match holds only if every rule was consumed.
  if (match) match = rp >= rules_tail();
  i32 n = input_length() - head();
  // When a /part limit is set, input left is measured up to the limit instead of the tail.
  if (limit > 0 && n > 0) n = limit - head();
  if (n > 0 && input_count() == 1) match = false;
  event(event_symbols().end);
  step = Step::exit;
}

void Engine::match_value() {
  const i32 end = range_end();
  // At the range end nothing can be consumed. Only a string!, file! or url! rule on string input
  // can match, and only when its length passes the field-0 test.
  if (head() >= end) {
    const u32 t = type_of(value);
    Cell v = *value;
    match = kind_of(in) == InputKind::string &&
            (t == TYPE_STRING || t == TYPE_FILE || t == TYPE_URL) && abs_length(&v) <= field(&v, 0);
  } else {
    i32 advance = 0;
    match = parse::match_at(in, head(), end, value, mode, &advance);
    if (match) set_head(head() + advance);
  }
  event(event_symbols().match);
  step = Step::check_pending;
}

void Engine::datatype_rule() {
  const InputKind kind = kind_of(in);
  if (kind == InputKind::string) raise(script_error::parse_unsupported);
  step = Step::check_pending;
  if (at_end()) {
    match = false;
  } else if (kind == InputKind::binary) {
    i32 consumed = 0;
    match = match_datatype(in, head(), range_end(), value, &consumed);
    // One less than consumed, because the next_input step adds one: consuming 4 moves the head by
    // 3, then by 1.
    if (match) set_head(head() + consumed - 1);
  } else {
    const u32 t = type_of(block::abs_cell_at(in, head()));
    // On block input a datatype! compares the item's type with data1, and a typeset! tests
    // membership.
    match = type_of(value) == TYPE_DATATYPE ? value->data1 == t : typeset::has_q(value, t);
  }
  event(event_symbols().match);
  if (match) step = Step::next_input;
}

void Engine::get_word_rule() {
  const Cell word = *value;
  const Cell* target = context::get_address(&word);
  // A get-word rule moves the head to the word's position, which must lie in the input series
  // itself.
  if (type_of(target) != type_of(in) || target->data2 != in->data2) {
    raise(script_error::parse_invalid_ref, &word);
  }
  set_head(static_cast<i32>(target->data1));
  match = true;
  step = Step::check_pending;
}

void Engine::eval_paren_rule() {
  const i32 index = rp;
  *paren = evaluate_paren(value, saved);
  event(event_symbols().paren);
  const i32 tail = rules_tail();
  // rp is clamped to the last rule if it was at or past the tail. The head is clamped in case the
  // paren shortened the input.
  rp = index >= tail ? tail - 1 : index;
  if (head() > input_length()) set_head(input_length());
  step = Step::check_pending;
}

void Engine::do_action() {
  switch (type_of(value)) {
    case TYPE_WORD:
      // Outside a rule frame, a word directly followed by another word raises parse-rule.
      if (!from_rule && rp < rules_tail() && type_of(rule_at(rp)) == TYPE_WORD) {
        raise(script_error::parse_rule, value);
      }
      step = Step::word;
      return;
    case TYPE_BLOCK:
      pending_block = true;
      step = Step::push_block;
      return;
    case TYPE_DATATYPE:
    case TYPE_TYPESET: datatype_rule(); return;
    case TYPE_SET_WORD: {
      // The set-word gets a copy of the input cell at its current head.
      const Cell position = *in;
      Cell word = *value;
      context::set(&word, &position);
      step = Step::next_action;
      return;
    }
    case TYPE_GET_WORD: get_word_rule(); return;
    case TYPE_INTEGER: repeat_count(); return;
    case TYPE_PAREN: eval_paren_rule(); return;
    case TYPE_PATH: raise(script_error::parse_rule, value);
    default: step = Step::match_value; return;
  }
}

void Engine::repeat_count() {
  // Handles `n rule` and `n m rule`. m may be a word holding an integer, and m below n raises
  // parse-rule.
  const i32 n = static_cast<i32>(value->data2);
  if (n < 0) raise(script_error::out_of_range, value);
  const Cell first = *value;
  const i32 tail = rules_tail();
  if (rp + 1 >= tail) raise(script_error::parse_rule, &first);
  Cell next = *rule_at(rp + 1);
  if (type_of(&next) == TYPE_WORD) next = *context::get_address(&next);
  const bool has_m = type_of(&next) == TYPE_INTEGER;
  const i32 m = has_m ? static_cast<i32>(next.data2) : n;
  if (has_m) {
    if (m < 0) raise(script_error::out_of_range, &next);
    if (rp + 2 >= tail || m < n) raise(script_error::parse_rule, &first);
  }
  // Zero repetitions match at once without running the rule.
  if (n == 0 && m == 0) {
    rp += has_m ? 2 : 1;
    match = true;
    step = Step::check_pending;
    return;
  }
  min = n;
  max = m;
  code = REPEAT;
  // With m, rp rests on m so push_rule steps onto the rule.
  if (has_m) ++rp;
  step = Step::push_rule;
}

void Engine::match_rule() {
  static constexpr i32 kNeedOperand[] = {TO, THRU, NOT, REMOVE, WHILE, COLLECT, KEEP, KEEP_PAREN,
                                        AHEAD};
  const i32 top_code = pair_x(rule_top(1));
  // When no rule follows, the listed codes raise parse-end; any other frame matches empty.
  if (from_rule && rp >= rules_tail()) {
    for (const i32 c : kNeedOperand) {
      if (c == top_code) {
        // collect and keep may have stepped over their own words (into x, pick).
        const bool keep = top_code == KEEP || top_code == KEEP_PAREN;
        const Cell keyword =
            top_code == COLLECT ? keyword_word(keyword_id(words::Symbol::collect))
            : keep              ? keyword_word(keyword_id(words::Symbol::keep))
                                : *rule_at(field(rule_top(2), 0));
        raise(script_error::parse_end, &keyword);
      }
    }
    match = true;
    step = Step::check_pending;
    return;
  }
  switch (type_of(value)) {
    case TYPE_BLOCK:
      pending_block = true;
      step = Step::push_block;
      return;
    case TYPE_WORD:
      // marked is cleared for words under collect and keep.
      marked = top_code != COLLECT && top_code != KEEP;
      step = Step::word;
      return;
    case TYPE_INTEGER:
    case TYPE_PAREN:
    case TYPE_TYPESET:
    case TYPE_DATATYPE: step = Step::do_action; return;
    default: break;
  }
  if (top_code == REPEAT || top_code == WHILE) {
    i32 count = 0;
    i32 end = head();
    const Cell* counter = rule_top(3);
    const bool ok = repeat_value(in, head(), range_end(), value, field(counter, 0),
                                 field(counter, 1), mode, &count, &end);
    // A plain value under repeat/while is matched in one call. It fails only when the minimum
    // count (field 0) is above zero.
    match = ok || field(counter, 0) == 0;
    if (ok) set_head(end);
  } else if (top_code == TO || top_code == THRU) {
    i32 start = 0;
    i32 end = 0;
    match = search(in, head(), range_end(), value, mode, &start, &end);
    // `to` stops at the start of the found value, `thru` just after it.
    if (match) set_head(top_code == TO ? start : end);
  } else {
    step = Step::do_action;
    return;
  }
  event(event_symbols().match);
  event(event_symbols().pop);
  // The frame is dropped here, because the match finished without going through pop_rule.
  drop_rule_cells(3);
  step = Step::check_pending;
}

void Engine::run_step() {
  switch (step) {
    case Step::push_block: push_block(); return;
    case Step::pop_block: pop_block(); return;
    case Step::push_rule: push_rule(); return;
    case Step::pop_rule: pop_rule(); return;
    case Step::check_pending: step = after_match(); return;
    case Step::do_action: do_action(); return;
    case Step::next_input:
      set_head(head() + 1);
      step = Step::check_pending;
      return;
    case Step::next_action: next_action(); return;
    case Step::match_value: match_value(); return;
    case Step::match_rule: match_rule(); return;
    case Step::find_alternative: find_alternative(); return;
    case Step::word: word_step(); return;
    case Step::end: end_step(); return;
    case Step::exit: return;
  }
  // A step not handled above raises the no-switch-match runtime error.
  runtime::error(runtime::kErrorNoSwitchMatch, 0);
}

namespace {

Cell* reserve(const Cell& c) { return stack::push(&c); }

}  // namespace

Cell* process(Cell* input, Cell* rule_block, i32 mode, i32 limit, Cell* callback) {
  Engine e;
  e.mode = mode;
  e.limit = limit;
  // The saved position is what every exit resets the parse stacks to.
  e.saved = push_position();
  try {
    e.in = reserve(*input);
    e.rules = reserve(*rule_block);
    e.value = reserve(*rule_block);
    e.paren = reserve(Cell{TYPE_UNSET, 0, 0, 0});
    e.callback = callback ? reserve(*callback) : nullptr;
    e.scratch = reserve(Cell{TYPE_UNSET, 0, 0, 0});
    push_input(*input);
    try {
      while (e.step != Step::exit) e.run_step();
    } catch (const StopRun&) {
      // A stopped trace never answers a collected block, only the current match.
      e.collected = false;
    }
  } catch (...) {
    // Any error resets the parse stacks before it passes on.
    reset_stacks(e.saved);
    throw;
  }
  reset_stacks(e.saved);
  // The collected block is the cell just above scratch, where the outermost collect left it.
  if (e.collected) return e.scratch + 1;
  return logic::push(e.match);
}

}  // namespace zel::parse
