// Trace events of the lexer: what a run reports to a trace callback, and the callback's
// interface. The evaluator wraps a language-level handler [event input type line token] in a
// callback of this shape; the console's delimiter check and the tracers consume the events.
#pragma once
#include "runtime/cell.h"

namespace zel::lexer {

enum class Event : u8 { prescan = 0, scan = 1, load = 2, open = 3, close = 4, error = 5 };
inline constexpr int kEventCount = 6;

inline constexpr u32 event_bit(Event e) { return 1u << static_cast<u32>(e); }
inline constexpr u32 kAllEvents = 63;

// One event as delivered to the callback. Offsets count bytes from the input start.
struct EventArgs {
  Event event;
  // The token's datatype (a TypeId), or -(token class + 1) for a token that has none, or 0.
  i32 type;
  i32 line;             // 1-based line at the lexer's position
  u32 token_start;      // the token's extent [token_start, token_end)
  u32 token_end;
  const Cell* value;    // the loaded cell for load events, else null
  // Where the `input` argument of the handler stands. The callback may change it: the lexer
  // then resumes from there (clamped to the input).
  u32 input;
};

// Answers whether the lexer goes on as usual (true) or declines (false): a declined prescan or
// scan event skips the token, a declined load event removes the cell, open and close events
// skip the level change, and a declined error event is not raised.
using Callback = bool (*)(void* data, EventArgs& args);

struct Trace {
  Callback callback = nullptr;
  void* data = nullptr;
  u32 mask = kAllEvents;  // events not in the mask are answered true without a call
};

}  // namespace zel::lexer
