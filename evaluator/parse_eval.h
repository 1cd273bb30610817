// What PARSE asks of the interpreter: evaluating a paren of the rules and calling the /trace
// callback with the trace event words.
//
// Both run user code that may run PARSE again: the input stack's head is moved past the
// running input levels for the time of the call, and a throw code coming out resets the parse
// stacks (with `saved`) before it passes on.
#pragma once
#include "runtime/cell.h"

namespace zel::parse {

struct EventSymbols {
  i32 push = 0, pop = 0, fetch = 0, match = 0, iterate = 0, paren = 0, end = 0;
  i32 change = 0;          // the keyword, missing from the well-known vocabulary
};
// Interns the event words and `change`; called by `parse::init`.
void init_event_symbols();
extern EventSymbols event_symbol_ids;  // set by init_event_symbols
inline const EventSymbols& event_symbols() { return event_symbol_ids; }

// Evaluates the paren's code; answers a copy of its result (the value stack is set back).
Cell evaluate_paren(const Cell* paren, bool saved);

// Calls the callback with the event word, the match flag, the rule block (its head set to the
// rule index), the input and the rule stack; answers whether the run goes on.
bool fire_event(const Cell* callback, i32 event, bool match, const Cell* rules, const Cell* input,
                i32 rule_index, bool saved);

}  // namespace zel::parse
