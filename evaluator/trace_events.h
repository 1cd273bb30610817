// Interpreter trace events: while a block runs under `do/trace`, the interpreter reports what it
// does to a user function, the tracer, with the spec [event code offset value ref frame].
// With tracing off an event costs one test of `state.tracing` at its call site.
#pragma once
#include "runtime/cell.h"

namespace zel::interpreter::trace {

enum Event : u32 {
  INIT = 1, END = 2, PROLOG = 4, EPILOG = 8, ENTER = 16, EXIT = 32, OPEN = 64, RETURN = 128,
  FETCH = 256, PUSH = 512, SET = 1024, CALL = 2048, ERROR = 4096, THROW = 8192, CATCH = 16384,
  EXPR = 32768
};
inline constexpr u32 kAllEvents = 0x1FFFF;

struct State {
  bool tracing = false;  // events are being sent
  bool trace = false;    // a do/trace run is active
  u32 mask = 0;
  i32 locals = 0;        // local slots the tracer needs
  const Cell* code = nullptr;  // the code under evaluation (CodeScope), null outside any
  i32 pos = 0;                 // the absolute index of its expression
  Cell tracer{TYPE_NONE, 0, 0, 0};
};
extern State state;

inline bool tracing_q() { return state.tracing; }

// The event mask of a handler: the words of a block leading its body, else every event.
u32 trace_mask(const Cell* handler);

// While a trace run is active, makes `code` (a rooted code cell) at the absolute index `pos` the
// code under evaluation for the scope's lifetime: the events sent without a code of their own
// (push, set, open, call, return, expr) report it, at the position of the expression.
class CodeScope {
 public:
  CodeScope(const Cell* code, i32 pos) : active_(state.trace) {
    if (active_) {
      code_ = state.code;
      pos_ = state.pos;
      state.code = code;
      state.pos = pos;
    }
  }
  ~CodeScope() {
    if (active_) {
      state.code = code_;
      state.pos = pos_;
    }
  }
  CodeScope(const CodeScope&) = delete;
  CodeScope& operator=(const CodeScope&) = delete;

 private:
  bool active_;
  const Cell* code_ = nullptr;
  i32 pos_ = 0;
};

// Sends one event. `code` is the block, paren or path being evaluated (null: none), `offset`
// the 0-based position in it (-1 for none); `ref` and `value` may be null.
void fire_event(u32 event, const Cell* code, i32 offset, const Cell* ref, const Cell* value);

// Sends `error` for an error about to unwind; a pending exit is kept for after the handler.
void fire_error(const Cell* error);

// Installs the tracer (both switches on) and sends `init`; removes it after sending `end`.
void start(const Cell* handler);
void stop();

// Marks the collector roots of the tracer cell.
void mark_roots();

}  // namespace zel::interpreter::trace
