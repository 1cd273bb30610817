// The lexer's trace callback as a language-level handler: a function! or routine! called as
// [event input type line token] in a frame named <lexer-callback>, whose answer (anything but
// none or false goes on) and whose moved `input` steer the run.
#pragma once
#include "runtime/cell.h"
#include "services/lexer_events.h"

namespace zel::lexer_trace {

// What the handler needs between events. `handler` and `source` are collector roots owned by
// the caller (cells of its call frame) and outlive the run.
struct Handler {
  const Cell* handler;
  const Cell* source;  // the series the input came from, at the index the run started at
};

// The trace to hand to the lexer: the bridge above with the handler's event mask (the events
// named in a block that opens a function's body, else all of them).
lexer::Trace trace_for(Handler& handler);

}  // namespace zel::lexer_trace
