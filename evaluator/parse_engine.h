// The PARSE engine's registers and steps, shared by the units that implement the steps: the
// block frame's push and pop (here, inline), the other block and rule steps (parse_engine.cpp),
// the keyword step (parse_keywords.cpp), the quick loop of next-action (parse_plain.cpp), the
// ends of rule frames (parse_pop.cpp) and the capturing and input-changing rules
// (parse_capture.cpp).
//
// Cells the engine holds across allocations live in slots it reserves on the value stack (a
// fixed buffer: their addresses stay valid for the run); rule and stack cells are read by index
// and refetched after anything that allocates.
#pragma once
#include <vector>

#include "datatypes/constants.h"
#include "evaluator/parse_eval.h"
#include "evaluator/parse_stacks.h"
#include "runtime/cell.h"
#include "runtime/memory.h"
#include "runtime/well_known_words.h"

namespace zel::parse {

// The well-known symbol ids, copied once by `init_keywords` for the keyword dispatch.
extern i32 keyword_ids[static_cast<size_t>(words::Symbol::count)];
inline i32 keyword_id(words::Symbol s) { return keyword_ids[static_cast<size_t>(s)]; }
void init_keywords();

// What a word of a rule names: its canonical symbol, and whether that may be a keyword.
struct RuleSymbol {
  i32 symbol;
  bool keyword;
};
// Per symbol id as written in a rule: the canonical id shifted left once, the low bit set for a
// possible keyword; 0 until first asked (rule_symbol_entry fills it).
extern std::vector<u32> rule_symbols;
RuleSymbol rule_symbol_entry(size_t id);
inline RuleSymbol rule_symbol(const Cell& word) {
  const auto id = static_cast<size_t>(word.data2);
  const u32 entry = id < rule_symbols.size() ? rule_symbols[id] : 0;
  if (entry == 0) return rule_symbol_entry(id);
  return RuleSymbol{static_cast<i32>(entry >> 1), (entry & 1) != 0};
}

enum class Step : u8 {
  push_block, pop_block, push_rule, pop_rule, check_pending, do_action, next_input, next_action,
  match_value, match_rule, find_alternative, word, end, exit
};

// Rule-type codes of rule frames.
enum Code : i32 {
  REPEAT = -1, TO = -2, THRU = -3, COPY = -4, SET = -5, NOT = -6, INTO = -7, REMOVE = -9,
  WHILE = -11, COLLECT = -12, KEEP = -13, KEEP_PAREN = -14, AHEAD = -16, CHANGE = -17,
  CHANGE_ONLY = -18, CASE = -19
};

// The callback answered false: the run stops with the match flag as it stands.
struct StopRun {};

struct Engine {
  // Value-stack slots.
  Cell* in = nullptr;        // the current input; its head index is the parse position
  Cell* rules = nullptr;     // the current rule block
  Cell* value = nullptr;     // the value being acted on
  Cell* paren = nullptr;     // the last paren result
  Cell* scratch = nullptr;   // collect targets live above it
  Cell* callback = nullptr;  // the /trace function, or null

  i32 rp = -1;            // rule pointer: absolute index in the rule block's buffer
  bool from_rule = true;  // `value` is the cell at rp (not reached through a word)
  bool marked = false;    // match-rule reached a word: its value is the rule
  bool pending_block = false;
  bool top_level = true;
  bool match = true;
  Step step = Step::push_block;
  i32 min = 0, max = 0, code = 0, extra = 0;  // for the next rule frame
  i32 mode = 0;
  i32 limit = 0;
  i32 collect_depth = 0;
  bool collected = false;
  bool walked_to_end = false;
  bool pop = false;
  bool brk = false;
  bool saved = false;

  // Rules, read from the rule block's buffer at every step.
  Cell* rule_at(i32 i) const {
    return arena::as<Cell>(memory::series_of(rules->data2)->offset) + i;
  }
  i32 rules_tail() const {
    const SeriesBuffer* s = memory::series_of(rules->data2);
    return static_cast<i32>((s->tail - s->offset) / 16);
  }
  i32 rules_head() const { return static_cast<i32>(rules->data1); }
  bool next_is_word(i32 at, i32 symbol) const;
  // Input.
  i32 head() const { return static_cast<i32>(in->data1); }
  void set_head(i32 h) { in->data1 = static_cast<u32>(h); }
  i32 input_length() const {  // units from the buffer start
    const SeriesBuffer* s = memory::series_of(in->data2);
    const u32 unit = memory::unit_of(s);
    const u32 bytes = s->tail - s->offset;
    return static_cast<i32>(unit == 1 ? bytes : bytes / unit);  // no division for byte units
  }
  i32 range_end() const {  // the tail, or a lower limit
    const i32 n = input_length();
    return limit > 0 && limit < n ? limit : n;
  }
  bool at_end() const { return head() >= range_end(); }
  // Rule stack.
  bool top_is_rule_frame() const { return rule_count() >= 3 && type_of(rule_top(1)) == TYPE_PAIR; }
  // The frame under the top block frame is a repeat's (the block is the repeat's rule).
  bool repeat_under_block() const {
    return rule_count() >= 6 && type_of(rule_top(4)) == TYPE_PAIR && pair_x(rule_top(4)) == REPEAT;
  }
  Step after_match() const {
    if (top_is_rule_frame()) return Step::pop_rule;
    return match ? Step::next_action : Step::find_alternative;
  }

  // Calls the /trace callback, when there is one, with the event word.
  void event(i32 symbol) {
    if (callback) fire_callback(symbol);
  }
  void fire_callback(i32 symbol);
  void run_step();
  void next_action();
  void next_plain();
  void act();
  void match_plain();
  void push_block();
  void pop_block();
  void push_rule();
  void pop_rule();
  void do_action();
  void match_value();
  void match_rule();
  void find_alternative();
  void word_step();
  void end_step();
  void repeat_count();
  void eval_paren_rule();
  void datatype_rule();
  void get_word_rule();

  // Keywords and frame ends, by group.
  bool simple_keyword(i32 symbol);
  void repeat_keyword(words::Symbol keyword, i32 lo, i32 hi);
  void plain_word();
  bool quick_repeat();
  bool repeat_units(i32 lo, i32 hi, i32* end);
  bool repeat_block();
  bool capture_keyword(i32 symbol);
  void into_keyword();
  void pop_repeat(i32 code_);
  void pop_to_thru(i32 code_);
  void pop_into();
  bool pop_capture(i32 code_);
  void keyword_copy_set(i32 code_, i32 symbol);
  void keyword_remove();
  void keyword_insert();
  void keyword_change();
  void keyword_collect();
  void keyword_keep();
  void pop_copy_set(i32 code_);
  // Sets the word to what copy or set took from `start` to the head.
  void capture(i32 code_, Cell word, i32 start);
  bool quick_capture(i32 code_);
  void pop_remove();
  void pop_change(i32 code_);
  void pop_collect();
  void pop_keep();
  // The value an insert or change puts in: path! refused, paren! evaluated, word! read.
  Cell* operand_value(i32 index);
};

// The block frame's push and pop, at every sub-rule block: inline, for the dispatch and for the
// quick loop of next-action alike.
inline void Engine::push_block() {
  check_stacks();
  const Cell position = triple(top_level ? -1 : rp, head(), input_length() - head());
  push_rule_cells(constants::none_value, position, *rules);
  if (pending_block && type_of(value) == TYPE_BLOCK &&
      !(value->data2 == rules->data2 && value->data1 == rules->data1)) {
    *rules = *value;
  }
  pending_block = false;
  top_level = false;
  rp = rules_head() - 1;
  match = true;
  event(event_symbols().push);
  step = Step::next_action;
}

inline void Engine::pop_block() {
  if (rule_count() > 3) {
    walked_to_end = rp >= rules_tail();
    event(event_symbols().pop);
    *rules = *rule_top(1);
    rp = field(rule_top(2), 0);
    drop_rule_cells(3);
    step = after_match();
    return;
  }
  event(event_symbols().pop);
  step = Step::end;
}

// A word! cell for a well-known symbol (for error arguments).
Cell keyword_word(i32 symbol);
[[noreturn]] void raise(int id, const Cell* arg = nullptr);

}  // namespace zel::parse
