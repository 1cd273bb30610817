// PARSE's calls out to user code: paren evaluation and the /trace callback with its frame.
#include "datatypes/constants.h"
#include "datatypes/logic.h"
#include "evaluator/parse_engine.h"
#include "evaluator/parse_eval.h"
#include "evaluator/parse_interpreter.h"
#include "runtime/symbols.h"

namespace zel::parse {

namespace {

i32 intern(const char* name) {
  i32 n = 0;
  while (name[n]) ++n;
  return symbol_table::make(name, n);
}

// Keeps the input stack's head past the running input levels while user code runs.
class HiddenInput {
 public:
  HiddenInput() : head_(hide_input()) {}
  ~HiddenInput() { restore_input_head(head_); }
  HiddenInput(const HiddenInput&) = delete;
  HiddenInput& operator=(const HiddenInput&) = delete;

 private:
  u32 head_;
};

}  // namespace

EventSymbols event_symbol_ids{};

void init_event_symbols() {
  event_symbol_ids.push = intern("push");
  event_symbol_ids.pop = intern("pop");
  event_symbol_ids.fetch = intern("fetch");
  event_symbol_ids.match = intern("match");
  event_symbol_ids.iterate = intern("iterate");
  event_symbol_ids.paren = intern("paren");
  event_symbol_ids.end = intern("end");
  event_symbol_ids.change = symbol_table::resolve(intern("change"));
}

Cell evaluate_paren(const Cell* paren, bool) {
  const HiddenInput hidden;
  return interpreter_calls::eval_block(paren);
}

bool fire_event(const Cell* callback, i32 event, bool match, const Cell* rules, const Cell* input,
                i32 rule_index, bool) {
  const HiddenInput hidden;
  Cell args[5] = {
      Cell{TYPE_WORD, 0, static_cast<u32>(event), kNoWordIndex},
      match ? constants::true_value : constants::false_value,
      *rules,
      *input,
      stacks.rules,
  };
  args[2].data1 = static_cast<u32>(rule_index);  // the rule block at the rule
  const Cell result = interpreter_calls::call_callback(callback, args, 5);
  return !logic::false_value_q(&result);
}

}  // namespace zel::parse
