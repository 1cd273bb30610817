// The capturing and input-changing rules of the PARSE engine: copy, set, collect, keep (their
// keywords and the ends of their frames), remove, insert and change.
//
// Collect targets live on the value stack above the engine's scratch cell, one per open
// `collect`: a block! (plain), a word! then a block! (`collect set`), or a marker for a series
// changed in place: a get-word! (`into`, inserts at the series' head index, which advances while
// collecting and is set back at the end) or a refinement! (`after`, appends at the tail).
#include "datatypes/block.h"
#include "datatypes/constants.h"
#include "datatypes/context.h"
#include "evaluator/parse_edit.h"
#include "evaluator/parse_engine.h"
#include "evaluator/parse_eval.h"
#include "evaluator/parse_match.h"
#include "runtime/fire.h"
#include "runtime/memory.h"
#include "runtime/roots.h"
#include "runtime/stack.h"
#include "runtime/well_known_words.h"

namespace zel::parse {

namespace {

// Block types, binary! and string types can be into/after targets, but vector! and image! are
// turned away even when the other tests would admit them.
bool series_target_q(u32 t) {
  return t != TYPE_VECTOR && t != TYPE_IMAGE &&
         (block::any_block_q(t) || t == TYPE_BINARY || string_type_q(t));
}

// On the value stack a get-word! marks an `into` target and a refinement! marks an `after` target.
// Any other cell there is a block being collected, or the word of a `collect set`.
bool marker_q(const Cell* c) {
  return type_of(c) == TYPE_GET_WORD || type_of(c) == TYPE_REFINEMENT;
}

// Changes only the type bits of the header, so the marker's word can be looked up in its context.
Cell as_word(Cell c) {
  c.header = (c.header & ~kTypeMask) | TYPE_WORD;
  return c;
}

// The series a word holds when it is the same series as the input (a position word).
bool position_word_q(const Cell* rule, const Cell* input, Cell* position) {
  // Only word! and get-word! rules can name a position. Any other rule answers false without a
  // lookup.
  if (type_of(rule) != TYPE_WORD && type_of(rule) != TYPE_GET_WORD) return false;
  const Cell word = as_word(*rule);
  const Cell* v = context::get_address(&word);
  // The value must have the input's type and the same series node (data2); the caller then uses
  // its index (data1).
  if (type_of(v) != type_of(input) || v->data2 != input->data2) return false;
  *position = *v;
  return true;
}

// Checks a marker target's series against the input's type.
void check_target(const Cell* target, const Cell* input) {
  const u32 t = type_of(target);
  if (!series_target_q(t)) raise(script_error::parse_into_type);
  // When the types differ, a binary! target, or a string target with block input, raises
  // parse-into-type. Collecting a string input into a block passes.
  if (t == type_of(input)) return;
  if (t == TYPE_BINARY || (string_type_q(t) && block::any_block_q(type_of(input)))) {
    raise(script_error::parse_into_type);
  }
}

// Whether the marker's series is a string whose buffer holds 1-byte units.
bool unit_one_string_target_q(const Cell* marker) {
  const Cell word = as_word(*marker);
  const Cell* series = context::get_address(&word);
  return string_type_q(type_of(series)) &&
         memory::unit_of(memory::series_of(series->data2)) == 1;
}

// Adds one value (or, with spread, the items of a block value) to the collect target on the
// value-stack top.
void keep_value(const Cell* value, bool spread) {
  // The target is a block, for plain collect and `collect set`, or a marker for into/after.
  Cell* target = stack::get_top();
  const Cell v = *value;
  if (type_of(target) == TYPE_BLOCK) {
    // Spread unpacks only block-type values; any other value is appended as one cell even with
    // spread.
    if (spread && block::any_block_q(type_of(&v))) {
      Cell* source = stack::push(&v);
      // Items run from the value's head index to its absolute tail. For a block at index 2 with 5
      // items, items 2, 3 and 4 are appended.
      const i32 from = static_cast<i32>(source->data1);
      const i32 to = abs_length(source);
      for (i32 i = from; i < to; ++i) {
        const Cell item = *block::abs_cell_at(source, i);
        block::append_cell(target, &item);
      }
      stack::pop(1);
    } else {
      block::append_cell(target, &v);
    }
    return;
  }
  // `into` inserts at the target series' head and `after` appends at its tail. `only` is the
  // inverse of spread, so with spread a block's items go in one by one.
  const bool into = type_of(target) == TYPE_GET_WORD;
  Cell word = as_word(*target);
  const CellRoot keep_word(word);
  Cell* series = stack::push(context::get_address(&word));
  edit::insert(series, &v, !spread, !into);
  // Only `into` moves the word's stored head past what was inserted, so the next keep lands after
  // it. `after` leaves the head alone.
  if (into) context::get_address(&word)->data1 = series->data1;
  stack::pop(1);
}

}  // namespace

// Resolves the operand of insert/change into an engine slot, which the next call overwrites. A
// paren is evaluated into `paren` and fires a paren event, a word gives its value (unset raises
// no-value), and a path raises parse-rule.
Cell* Engine::operand_value(i32 index) {
  const Cell c = *rule_at(index);
  switch (type_of(&c)) {
    case TYPE_PATH: raise(script_error::parse_rule, &c);
    case TYPE_PAREN:
      *paren = evaluate_paren(&c, saved);
      event(event_symbols().paren);
      return paren;
    case TYPE_WORD: {
      const Cell v = *context::get_address(&c);
      if (type_of(&v) == TYPE_UNSET) fire(ErrorCategory::script, script_error::no_value, &c);
      *value = v;
      return value;
    }
    default:
      *value = c;
      return value;
  }
}

// A word must follow copy/set and one more rule must follow that word, or parse-end names the
// keyword. rp stops on the word, so push_rule stores that word cell as the frame's counter, and
// pop_copy_set reads it back from rule_top(3).
void Engine::keyword_copy_set(i32 c, i32 symbol) {
  const i32 tail = rules_tail();
  if (rp + 2 >= tail || type_of(rule_at(rp + 1)) != TYPE_WORD) {
    const Cell keyword = keyword_word(symbol);
    raise(script_error::parse_end, &keyword);
  }
  ++rp;
  code = c;
  step = Step::push_rule;
}

void Engine::keyword_remove() {
  const Cell keyword = keyword_word(keyword_id(words::Symbol::remove));
  if (rp + 1 < rules_tail()) {
    const Cell next = *rule_at(rp + 1);
    if (type_of(&next) == TYPE_PATH) raise(script_error::parse_rule, &keyword);
    Cell position{};
    // `remove word` with a position word removes at once the span between the word's position and
    // the head, in either order. The head is set to the lower end first: with the word at 2 and
    // the head at 5, the head becomes 2 and 3 units go.
    if (position_word_q(&next, in, &position)) {
      const i32 from = static_cast<i32>(position.data1);
      const i32 to = head();
      set_head(from < to ? from : to);
      const u32 hidden = hide_input();
      edit::remove(in, from < to ? to - from : from - to);
      restore_input_head(hidden);
      ++rp;
      step = Step::check_pending;
      return;
    }
  }
  // Otherwise a REMOVE frame wraps the next rule, and pop_remove removes what that rule matched.
  code = REMOVE;
  step = Step::push_rule;
}

void Engine::keyword_insert() {
  const Cell keyword = keyword_word(keyword_id(words::Symbol::insert));
  i32 i = rp + 1;
  const bool only = next_is_word(i, keyword_id(words::Symbol::only));
  if (only) ++i;
  if (i >= rules_tail()) raise(script_error::parse_end, &keyword);
  // p is the head before any jump to a position word, and q is where the value goes in.
  const i32 p = head();
  Cell position{};
  if (position_word_q(rule_at(i), in, &position)) {
    set_head(static_cast<i32>(position.data1));
    if (++i >= rules_tail()) raise(script_error::parse_rule, &keyword);
  }
  const Cell* v = operand_value(i);
  const i32 q = head();
  const u32 hidden = hide_input();
  const i32 n = edit::insert(in, v, only, false);
  restore_input_head(hidden);
  // When the old head was at or after the insertion point it shifts by the units inserted. With
  // head 4 and 2 units inserted at 1, the head becomes 6. Without a position word p equals q, so
  // the head ends past the new value.
  set_head(p >= q ? p + n : p);
  rp = i;
  step = Step::next_action;
}

void Engine::keyword_change() {
  const Cell keyword = keyword_word(event_symbols().change);
  i32 i = rp + 1;
  const bool only = next_is_word(i, keyword_id(words::Symbol::only));
  if (only) ++i;
  Cell position{};
  // With a position word the span between it and the head, in either order, is replaced at once by
  // the operand.
  if (i < rules_tail() && position_word_q(rule_at(i), in, &position)) {
    if (++i >= rules_tail()) raise(script_error::parse_rule, &keyword);
    const Cell* v = operand_value(i);
    const i32 a = static_cast<i32>(position.data1);
    const i32 b = head();
    set_head(a < b ? a : b);
    const u32 hidden = hide_input();
    edit::change(in, v, a < b ? b - a : a - b, only);
    restore_input_head(hidden);
    rp = i;
    step = Step::check_pending;
    return;
  }
  // rp stays on the last keyword word (change or only), so push_rule steps onto the rule.
  // pop_change then finds the value right after that rule.
  rp = i - 1;
  code = only ? CHANGE_ONLY : CHANGE;
  step = Step::push_rule;
}

void Engine::keyword_collect() {
  const Cell keyword = keyword_word(keyword_id(words::Symbol::collect));
  // The depth lets keep outside every collect raise parse-keep.
  ++collect_depth;
  const i32 i = rp + 1;
  const bool into = next_is_word(i, keyword_id(words::Symbol::into));
  const bool after = next_is_word(i, keyword_id(words::Symbol::after));
  const bool set = next_is_word(i, keyword_id(words::Symbol::set));
  // min and max become the frame's counter triple. For into/after, max holds the target's head
  // index at the start, which pop_collect writes back to the word.
  min = 0;
  max = 0;
  if (into || after || set) {
    if (i + 1 >= rules_tail() || type_of(rule_at(i + 1)) != TYPE_WORD) {
      raise(script_error::parse_end, &keyword);
    }
    Cell word = *rule_at(i + 1);
    if (set) {
      stack::push(&word);
      // `collect set` pushes the word and then a new block above it; pop_collect sets the word to
      // that block.
      block::push_only_star(8);
    } else {
      const Cell* target = context::get_address(&word);
      check_target(target, in);
      // The target series may not be the input series itself.
      if (target->data2 == in->data2) raise(script_error::parse_into_bad);
      max = static_cast<i32>(target->data1);
      // The whole header is replaced by the marker type, get-word! for into and refinement! for
      // after.
      word.header = into ? TYPE_GET_WORD : TYPE_REFINEMENT;
      stack::push(&word);
    }
    // rp rests on the target word so push_rule steps onto the collected rule.
    rp = i + 1;
  } else {
    block::push_only_star(8);
  }
  code = COLLECT;
  step = Step::push_rule;
}

void Engine::keyword_keep() {
  if (collect_depth == 0) {
    const Cell keyword = keyword_word(keyword_id(words::Symbol::keep));
    raise(script_error::parse_keep, &keyword);
  }
  // `keep pick` sets extra, which push_rule stores as the frame pair's y, and pop_keep reads it as
  // pick.
  if (next_is_word(rp + 1, keyword_id(words::Symbol::pick))) {
    ++rp;
    extra = 1;
  }
  // With a paren operand, pop_keep keeps the paren's result instead of the matched input.
  const bool paren_operand = rp + 1 < rules_tail() && type_of(rule_at(rp + 1)) == TYPE_PAREN;
  code = paren_operand ? KEEP_PAREN : KEEP;
  step = Step::push_rule;
}

// Answers false for any other symbol, having changed nothing, so the caller can go on dispatching.
bool Engine::capture_keyword(i32 s) {
  if (s == keyword_id(words::Symbol::copy)) {
    keyword_copy_set(COPY, s);
  } else if (s == keyword_id(words::Symbol::set)) {
    keyword_copy_set(SET, s);
  } else if (s == keyword_id(words::Symbol::remove)) {
    keyword_remove();
  } else if (s == keyword_id(words::Symbol::insert)) {
    keyword_insert();
  } else if (s == event_symbols().change) {
    keyword_change();
  } else if (s == keyword_id(words::Symbol::collect)) {
    keyword_collect();
  } else if (s == keyword_id(words::Symbol::keep)) {
    keyword_keep();
  } else {
    return false;
  }
  return true;
}

// rule_top(3) holds the word cell that push_rule stored for copy/set, and field 1 of the position
// triple is the head when the rule began.
void Engine::pop_copy_set(i32 c) { capture(c, *rule_top(3), field(rule_top(2), 1)); }

// Copy makes a new series of the matched span, which may be empty. Set takes only the first
// matched item, or none when nothing was consumed: `set x` over 3 items sets x to the first.
void Engine::capture(i32 c, Cell word, i32 start) {
  const CellRoot keep_word(word);
  const i32 count = head() - start;
  Cell captured = constants::none_value;
  if (c == COPY) {
    captured = edit::copy_part(in, start, count);
  } else if (count > 0) {
    captured = item_at(in, start);
  }
  const CellRoot keep_value(captured);
  context::set(&word, &captured);
}

void Engine::pop_remove() {
  // Removes the span the rule matched. The head is put at its start before the edit, which works
  // at the head, and again after the input is restored.
  const i32 start = field(rule_top(2), 1);
  const i32 count = head() - start;
  set_head(start);
  const u32 hidden = hide_input();
  edit::remove(in, count);
  restore_input_head(hidden);
  set_head(start);
}

void Engine::pop_change(i32 c) {
  ++rp;
  // A missing value raises parse-end even when the rule failed. On failure nothing changes, but rp
  // has moved onto the value so it is skipped.
  if (rp >= rules_tail()) {
    const Cell keyword = keyword_word(event_symbols().change);
    raise(script_error::parse_end, &keyword);
  }
  if (!match) return;
  const i32 start = field(rule_top(2), 1);
  const i32 count = head() - start;
  // The value is resolved only on a match, so a paren operand is evaluated only then.
  const Cell* v = operand_value(rp);
  set_head(start);
  const u32 hidden = hide_input();
  edit::change(in, v, count, c == CHANGE_ONLY);
  restore_input_head(hidden);
}

void Engine::pop_collect() {
  --collect_depth;
  Cell* v = stack::get_top();
  // scratch + 1 is the first cell above the engine's scratch slot, where the outermost collect's
  // target sits.
  const bool outermost = v == scratch + 1;
  if (marker_q(v)) {
    // An into/after target: its word keeps the position it had; the marker goes, so no later
    // keep writes into the user's series.
    const Cell word = as_word(*v);
    context::get_address(&word)->data1 = static_cast<u32>(field(rule_top(3), 1));
    stack::pop(1);
    return;
  }
  // The outermost plain block stays on the value stack, and `collected` makes process answer it.
  if (outermost) {
    collected = type_of(v) == TYPE_BLOCK;
    return;
  }
  Cell* below = v - 1;
  // `collect set`: the word gets the block, and both cells leave the stack.
  if (type_of(below) == TYPE_WORD) {
    const Cell result = *v;
    context::set(below, &result);
    stack::pop(2);
    return;
  }
  // Inside an into/after collect, the inner block is kept into that series as one value.
  if (marker_q(below)) {
    const Cell result = *v;
    stack::pop(1);
    keep_value(&result, false);
    return;
  }
  // Inside a plain collect, the inner block is appended as a single item. If that outer block is
  // the outermost one, the run will answer it.
  block::append_cell(below, v);
  if (below == scratch + 1) collected = true;
  stack::pop(1);
}

void Engine::pop_keep() {
  Cell* target = stack::get_top();
  if (marker_q(target)) {
    const Cell word = as_word(*target);
    const Cell* series = context::get_address(&word);
    // For marker targets the type rules of check_target are checked again at each keep, since the
    // word's value may have changed.
    if (type_of(series) != type_of(in)) check_target(series, in);
  }
  const bool pick = pair_y(rule_top(1)) == 1;
  if (pair_x(rule_top(1)) == KEEP_PAREN) {
    keep_value(paren, pick);
    return;
  }
  const Cell* position = rule_top(2);
  const i32 start = field(position, 1);
  const i32 end = head();
  if (field(position, 2) == COPY && !pick) {
    // Reads the word two rules after the keep frame's rule index and keeps its current value
    // whole.
    const Cell word = *rule_at(field(position, 0) + 2);
    const Cell copied = *context::get_address(&word);
    keep_value(&copied, false);
    return;
  }
  // An empty match keeps nothing.
  if (end - start < 1) return;
  // With pick, or when one item matched, items are kept one by one, so a single item is kept as
  // itself. Without pick, matching 3 characters keeps one string of 3.
  if (pick || end - start == 1) {
    for (i32 i = start; i < end; ++i) {
      const Cell item = item_at(in, i);
      keep_value(&item, false);
    }
    return;
  }
  Cell part = edit::copy_part(in, start, end - start);
  const CellRoot keep_part(part);
  if (type_of(in) == TYPE_BINARY && marker_q(target) && unit_one_string_target_q(target)) {
    // Bytes go into a string of 1-byte units as they are (Latin-1), not as a molded binary.
    cell::set_type(&part, TYPE_STRING);
  }
  keep_value(&part, false);
}

bool Engine::pop_capture(i32 c) {
  // copy/set, remove and keep act only on a match. change always runs so it can step past its
  // value, and collect always runs to close its target and depth.
  switch (c) {
    case COPY:
    case SET:
      if (match) pop_copy_set(c);
      return true;
    case REMOVE:
      if (match) pop_remove();
      return true;
    case CHANGE:
    case CHANGE_ONLY: pop_change(c); return true;
    case COLLECT: pop_collect(); return true;
    case KEEP:
    case KEEP_PAREN:
      if (match) pop_keep();
      return true;
    default: return false;
  }
}

}  // namespace zel::parse
