// PARSE's calls out to user code: paren evaluation and the /trace callback with its frame.
#include "datatypes/function.h"
#include "datatypes/logic.h"
#include "evaluator/parse_engine.h"
#include "evaluator/parse_eval.h"
#include "evaluator/parse_interpreter.h"
#include "evaluator/stack.h"
#include "runtime/roots.h"
#include "runtime/symbols.h"

namespace zel::parse {

namespace {

EventSymbols symbols{};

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

void init_event_symbols() {
  symbols.push = intern("push");
  symbols.pop = intern("pop");
  symbols.fetch = intern("fetch");
  symbols.match = intern("match");
  symbols.iterate = intern("iterate");
  symbols.paren = intern("paren");
  symbols.end = intern("end");
  symbols.callback_frame = intern("<parse-callback>");
  symbols.change = symbol_table::resolve(intern("change"));
}

const EventSymbols& event_symbols() { return symbols; }

Cell evaluate_paren(const Cell* paren, bool) {
  const HiddenInput hidden;
  const Cell code = *paren;
  return interpreter_calls::eval_block(&code);
}

i32 callback_locals(const Cell* callback) { return interpreter_calls::count_locals(callback); }

bool fire_event(const Cell* callback, i32 event, bool match, const Cell* rules, const Cell* input,
                i32 locals, i32 rule_index, bool) {
  const HiddenInput hidden;
  Cell* const top = stack::record.top;
  stack::alloc_slot()->header = TYPE_UNSET;
  const Cell name{TYPE_WORD, 0, static_cast<u32>(symbols.callback_frame), 0xFFFFFFFF};
  Cell function = *callback;
  const CellRoot keep_function(function);
  stack::mark_func(&name, function.data1);
  const Cell event_word{TYPE_WORD, 0, static_cast<u32>(event), 0xFFFFFFFF};
  stack::push(&event_word);
  logic::push(match);
  Cell* rule_block = stack::push(rules);
  rule_block->data1 = static_cast<u32>(rule_index);
  stack::push(input);
  stack::push(&stacks.rules);
  if (locals > 0) function::push_locals(locals);
  const Cell result = interpreter_calls::call_function(&function, &name);
  const bool go_on = !logic::false_value_q(&result);
  stack::unwind_func();
  stack::record.top = top;
  return go_on;
}

}  // namespace zel::parse
