// The evaluation stack: a stack of value cells and, beside it, a stack of call frames. A call
// opens a frame, pushes its arguments as consecutive cells from the arguments base, runs and
// leaves its result in arguments[0]; closing the frame hands that cell to the caller.
//
// Both stacks are fixed buffers (never moved by the collector), so raw cell pointers into the
// value stack stay valid for the life of a frame. The value stack holds 20000 cells and never
// hands out its last cell; the frame stack holds 12000 frames. A full stack empties the cycle
// stack and raises internal `stack-overflow`, which unwinds like any error and leaves the stack
// usable. Making an error's value pushes a few cells: past the value stack's end lies a room
// that only that making may use (ErrorRoom), so an error raised with the stack full is made
// above every live cell and overwrites no value of a frame its unwinding still reads.
//
// Non-local exits. The walks below trim the stack to their target frame exactly as the
// language defines, then:
// - break, continue, return and exit set the pending exit code (`pending()`, the process
//   record's thrown code) and return normally. The interpreter checks it after every
//   expression; the loop frame (break, continue) or the function body (return, exit) that is
//   the target consumes it and resets it to 0. No C++ exception is involved: these exits are
//   frequent and must be cheap.
// - errors travel as C++ exceptions (`FiredError`, later error values); the `try` that catches
//   one calls `unwind_error` to trim the stack to its own frame.
// - throw (catch/throw) walks to the catch frame, then throws `runtime::Throw` with its code;
//   the catch that handles it calls `clear_throw_frame`.
// A walk that finds no target (or meets a try/all barrier) restores the pointers it moved and
// raises the language error of that exit.
//
// Only named frames are opened (calls, natives, loops, try, catch). Blocks, parens and bodies
// evaluate in the frame they are in, on a value area of their own (open_area): the arguments
// base moves up to the top for them and comes back when they end, so every value sits where a
// frame of their own would have put it, and back-traces, exits and the collector see only the
// named frames. An exit or error that leaves such an area early restores the base from the
// frame it trims to, which is why every frame keeps its own base.
//
// Frames hold the full 32-bit symbol id of their naming word (28 bytes per frame). ZEL_ASSERT
// (runtime/invariant.h) checks that a closed frame or area was open.
#pragma once
#include "runtime/cell.h"
#include "runtime/invariant.h"
#include "runtime/process_record.h"

namespace zel::stack {

inline constexpr i32 kValueCells = 20000;
inline constexpr i32 kFrames = 12000;
inline constexpr i32 kErrorRoomCells = 16;

// Throw codes of the non-local exits.
inline constexpr u32 kError = 0x7FFFFFFF;
inline constexpr u32 kBreak = 0x7FFFFFFE;
inline constexpr u32 kContinue = 0x7FFFFFFD;
inline constexpr u32 kReturn = 0x7FFFFFFC;
inline constexpr u32 kExit = 0x7FFFFFFB;
inline constexpr u32 kThrow = 0x7FFFFFFA;

// Frame types (header bits 24-27) and flags.
enum FrameType : u32 {
  FUNCTION = 1,
  NATIVE = 2,
  TRY = 4,
  TRY_ALL = 5,
  CATCH = 6,
  EVAL = 7,
  LOOP = 8
};
inline constexpr u32 kTypeShift = 24;
inline constexpr u32 kInFunction = 0x10000000;  // the frame is a function body
inline constexpr u32 kInterp = 0x80000000;      // opened by the interpreter

// The naming word's context node and symbol id lie side by side as in the word cell (payloads 1
// and 2), so that opening a frame copies them as one 8-byte word.
struct Frame {
  u32 header;        // type, in-function and interpreter flags
  u32 name_context;  // context node of the naming word
  u32 symbol;        // symbol id of the naming word
  u32 saved_base;    // arena address of the arguments base in effect when it was opened
  u32 base;          // arena address of its own arguments base
  u32 callee;        // context node of the called function, or 0
  u32 saved_values;  // the callee context's values pointer when the frame was opened
};
static_assert(sizeof(Frame) == 28);

inline u32 frame_type(const Frame* f) { return (f->header >> kTypeShift) & 0xF; }

// Symbols with a role, known once the well-known words exist: frames named `<body>` or
// `<anon>` are skipped by back-traces; `<not-found>` names the answer of get_call when no named
// frame exists; frames named `self` keep a plain series as name context.
struct RoleSymbols {
  u32 body = 0;
  u32 anon = 0;
  u32 not_found = 0;
  u32 self = 0;
};

// The role symbols interned in the symbol table (which must exist); `self` is the well-known
// symbol once the well-known words are built, else it is interned too.
RoleSymbols intern_roles();

struct Record {
  Cell* bottom;
  Cell* top;
  Cell* end;
  Cell* arguments;
  Frame* cbottom;
  Frame* ctop;
  Frame* cend;
  u32 values_node;
  u32 frames_node;
  RoleSymbols roles;
  Frame* throw_frame;
};

extern Record record;

// Makes both stacks as fixed buffers and installs the collector roots.
void init(const RoleSymbols& roles);

// Opening frames; `word` is any word cell (its context node and symbol id are read). The
// frequent ones are inline: the interpreter opens frames for every call and block.
[[noreturn]] void frame_overflow();
inline void mark(const Cell* word, u32 flags) {
  if (record.ctop >= record.cend) frame_overflow();
  *record.ctop = Frame{flags,
                       word ? word->data1 : 0,
                       word ? word->data2 : 0,
                       arena::address_of(record.arguments),
                       arena::address_of(record.top),
                       0,
                       0};
  ++record.ctop;
  record.arguments = record.top;
}
void mark_func(const Cell* word, u32 callee_context);
void mark_native(const Cell* word);
void mark_try(const Cell* word);
void mark_try_all(const Cell* word);
void mark_catch(const Cell* word);
inline void mark_eval(const Cell* word) { mark(word, kInterp | (EVAL << kTypeShift)); }
void mark_loop(const Cell* word);
inline void mark_interp_native(const Cell* word) { mark(word, kInterp | (NATIVE << kTypeShift)); }
inline void mark_interp_func(const Cell* word) { mark(word, kInterp | (FUNCTION << kTypeShift)); }
void mark_func_body(const Cell* word, u32 function_context);
inline void set_in_func(bool on) {
  Frame* f = record.ctop - 1;
  if (on) f->header |= kInFunction;
  else f->header &= ~kInFunction;
}
void set_interp();
Frame* mark_caller_in_func();
void clear_in_func(Frame* frame);
inline Frame* get_ctop() { return record.ctop; }
inline void set_ctop(Frame* frame) { record.ctop = frame; }
inline Frame* current() { return record.ctop - 1; }
inline i32 depth() { return static_cast<i32>(record.ctop - record.cbottom); }

// Values. The value stack never hands out its last cell.
inline i32 size() { return static_cast<i32>(record.top - record.bottom); }
[[noreturn]] void value_overflow();
inline Cell* bump_top() {
  Cell* c = record.top++;
  if (record.top >= record.end) value_overflow();
  return c;
}
// A fresh slot holds unset until its maker writes it: a collection run by an allocation made in
// between then sees no stale value left there by an earlier use of the stack.
inline Cell* alloc_slot() {
  Cell* c = bump_top();
  c->header = TYPE_UNSET;
  return c;
}
inline Cell* push(const Cell* value) {
  *record.top = *value;
  return bump_top();
}
inline void pop(i32 n) { record.top = n >= size() ? record.bottom : record.top - n; }
u32 top_type();
inline Cell* get_top() { return record.top == record.bottom ? record.bottom : record.top - 1; }

// True when `frames` more frames and `values` more values fit on the stacks. A quicker path
// that opens less than the general one tests the room the general one takes first, and leaves
// a call near an end to it, so that an overflow is raised where the general path raises it.
inline bool room_q(i32 frames, i32 values) {
  return record.ctop + (frames - 1) < record.cend && record.top + values < record.end;
}

// Opens the room past the value stack's end for the making of an error value, and closes it
// again (the making leaves the top where it found it).
class ErrorRoom {
 public:
  ErrorRoom() : end_(record.end) { record.end = end_ + kErrorRoomCells; }
  ~ErrorRoom() { record.end = end_; }
  ErrorRoom(const ErrorRoom&) = delete;
  ErrorRoom& operator=(const ErrorRoom&) = delete;

 private:
  Cell* end_;
};

inline Cell* set_last(const Cell* value) { return copy_cell(value, record.arguments); }
inline Cell* set_last_keep(const Cell* value) {
  record.top = record.arguments + 1;
  return copy_cell(value, record.arguments);
}
inline Cell* reset() {
  record.top = record.arguments;
  return record.arguments;
}
inline void keep() { record.top = record.arguments + 1; }
inline Cell* arguments() { return record.arguments; }
inline Cell* argument(i32 i) { return record.arguments + i; }
// A refinement's argument cell is present when it lies after the arguments base.
inline bool present_q(const Cell* c) { return c && c > record.arguments; }

// The value area of a block, paren or body evaluated in the current frame: open_area moves the
// arguments base to the top and answers the base it replaced, which the matching close takes
// back. close_area leaves the area's result as the last value; close_area_last also copies it
// into the enclosing arguments[0]. An area left by a pending exit or an error is not closed.
inline Cell* open_area() {
  Cell* const saved = record.arguments;
  record.arguments = record.top;
  return saved;
}
inline void close_area(Cell* saved) {
  ZEL_ASSERT(saved <= record.arguments);
  record.top = record.arguments + 1;
  record.arguments = saved;
}
inline void close_area_last(Cell* saved) {
  ZEL_ASSERT(saved <= record.arguments);
  Cell* result = record.arguments;
  record.top = result + 1;
  record.arguments = saved;
  *saved = *result;  // an area opened on the base copies its result onto itself: no test
}
// Closing frames.
inline void unwind() {
  ZEL_ASSERT(record.ctop > record.cbottom);
  const Frame* f = --record.ctop;
  record.top = record.arguments + 1;
  record.arguments = arena::as<Cell>(f->saved_base);
}
void unwind_func();
inline void unwind_last() {
  ZEL_ASSERT(record.ctop > record.cbottom);
  const Frame* f = --record.ctop;
  Cell* result = record.arguments;
  Cell* const caller = arena::as<Cell>(f->saved_base);
  record.top = result + 1;
  record.arguments = caller;
  *caller = *result;  // a frame opened on the base copies its result onto itself: no test
}
void unwind_func_last();
void unwind_reset();
void unwind_func_reset();
void unroll_frame();

// Walking to a frame.
Frame* unroll(u32 type, bool keep);
void unroll_last(u32 type);
inline Frame* unroll_loop(bool keep) { return unroll(LOOP, keep); }
// Trims the stack for a caught error and empties the cycle stack of the walks it interrupted:
// answers false when no try frame exists (the caller then prints the error and ends the process
// with status -2).
bool unwind_error();
void throw_break(bool value, bool continue_);
void throw_exit(bool value, bool in_place);
// What the return native's throw_exit does with `value` as its argument, for a return made
// without the native's frame (the frame it would have opened on top of the current one): false,
// having changed nothing, when that walk would raise.
bool return_unframed(const Cell* value);
[[noreturn]] void throw_value(u32 code);
void adjust_post_try();
bool eval_q(Frame* frame, bool one_level);

// The pending exit code of break, continue, return and exit (0 when none).
inline u32 pending() { return runtime::process.thrown_code; }
inline void set_pending(u32 code) { runtime::process.thrown_code = code; }

// Back-traces.
Cell get_call();
void clear_throw_frame();

}  // namespace zel::stack
