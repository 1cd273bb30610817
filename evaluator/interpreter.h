// The interpreter: walks blocks one expression at a time, looks words up in their contexts,
// evaluates set-words, parens and paths, calls natives, actions, operators, functions and
// routines with the arguments that follow them, and chains infix operators strictly left to
// right (1 + 2 * 3 is 9).
//
// Positions are cell indexes into a code block, never raw cell pointers: evaluation allocates,
// and the collector moves buffers. The code cell handed in must stay reachable (a stack cell or
// a rooted local) for the whole call.
//
// Non-local exits: after every expression the pending exit code (stack::pending) is tested; a
// non-zero code means the walk of break, continue, return or exit has already trimmed the frame
// stack to its target, so every level returns at once, without touching the frames, until the
// target (a loop or a function body) consumes the code. Errors are C++ exceptions.
#pragma once
#include "evaluator/trace_events.h"
#include "runtime/cell.h"
#include "runtime/process_record.h"
#include "runtime/roots.h"
#include "runtime/stack.h"

namespace zel::interpreter {

namespace plan {
struct Plan;
}

// The block being evaluated is the rooted code cell of the innermost block evaluation, read
// through a pointer (null outside any) with the index of the expression under evaluation.
struct State {
  const Cell* block = nullptr;
  i32 index = 0;
};
extern State state;

// The block being evaluated, its index at the expression (unset! outside any block).
inline Cell current_code() {
  if (state.block == nullptr) return Cell{TYPE_UNSET, 0, 0, 0};
  Cell c = *state.block;
  c.data1 = static_cast<u32>(state.index);
  return c;
}

inline bool exiting() { return runtime::process.thrown_code != 0; }

// Every native that evaluates Zel code honours a pending break, continue, return or exit the
// same way. Its walk has already trimmed the stacks to the target, so the native may neither
// touch a frame nor keep anything built from the half-evaluated code:
// - a native whose evaluation is its last act returns at once, the exit left pending;
// - C++ code with more to do after an evaluation (makers, callbacks, PARSE, sorting) calls
//   pass_exit, which leaves it as a runtime::Throw of the exit's code. The interpreter's call of
//   the native (or the block evaluated for the exit's target) turns the code back into a pending
//   exit, so the C++ frames in between unwind as they do for an error.
[[noreturn]] void throw_pending();
inline void pass_exit() {
  if (exiting()) [[unlikely]] throw_pending();
}

// Evaluates `block` for C++ code in a native frame named by the word `name` and answers its
// value; a pending exit leaves through pass_exit.
Cell eval_for_native(const Cell* block, const Cell* name);

void init();

// Evaluates the whole block (from its index) in the current frame, on a value area of its own
// (stack::open_area); with chain? the result goes to the caller's arguments[0], otherwise it
// becomes the caller's last value. The block cell handed to eval_block_rooted is a local of the
// caller's that is already rooted; its index may be clamped to the tail.
void eval_block_rooted(Cell& code, bool chain);
// eval_block_rooted through the given plan of the block (null: the walker alone).
void eval_block_planned(Cell& code, bool chain, plan::Plan* plan);
inline void eval_block(const Cell* block, bool chain) {
  Cell code = *block;
  CellRoot code_root(code);
  eval_block_rooted(code, chain);
}

// Evaluates one expression of `code` at index `pos` (before `end`); answers the index after it.
// push?: the result is pushed as a new value; else it replaces arguments[0] and the frame keeps
// that one value.
i32 eval_expression(const Cell* code, i32 pos, i32 end, bool no_infix, bool push,
                    bool functions_as_values);
// A set-word or set-path at `pos - 1`: its frame opened, the next expression evaluated (through
// the plan of `code` when one is given) and assigned; answers the index after it.
i32 eval_set_word(const Cell* code, i32 pos, i32 end, const Cell& word, bool push,
                  plan::Plan* plan);
i32 eval_set_path(const Cell* code, i32 pos, i32 end, const Cell& path, bool push,
                  plan::Plan* plan);

// Evaluates one value as the only expression of a block of its own (`do` and `reduce` of a
// single word, paren or path), leaving the result as eval_expression does with push off.
void eval_single(const Cell* value);

// The infix look-ahead of an expression whose first value was just pushed (the left operand,
// on top of the stack), from `pos` on; answers the index after the expression.
i32 eval_infix_pushed(const Cell* code, i32 pos, i32 end);
// The rest of an expression after its first value was delivered as eval_expression delivers
// it (with push? the left operand is at `start`, the top before it was pushed, else in
// arguments[0]): the infix look-ahead unless no_infix?, an evaluated right operand running
// through the plan of `code` when one is given; answers the index after the expression.
i32 finish_expression(const Cell* code, i32 pos, i32 end, bool no_infix, bool push, Cell* start,
                      plan::Plan* plan);
// An operator on integer arithmetic (`fn`, the action an op! at `pos` wraps) whose right operand
// needs evaluation (a paren, a call, a path), after an integer left operand delivered as
// finish_expression takes it: its frame, named by the operator, is opened as the general call
// opens it, the right operand is evaluated into it (through `plan` when given) and two integers
// are finished in place; other operands go on to the action. Every such action accepts an
// integer left operand, so the general call's check of it before the right operand is
// evaluated cannot fail. Needs pos + 1 < end; answers the position after the right operand.
i32 infix_integer_action(Cell fn, const Cell* code, i32 pos, i32 end, bool push, Cell* start,
                         plan::Plan* plan);
// The end of an expression whose result replaced arguments[0]: the frame keeps that one value.
inline void keep_result() {
  stack::keep();
  if (trace::tracing_q()) trace::fire_event(trace::EXPR, nullptr, -1, nullptr, stack::arguments());
}

// Delivers an expression's first value: pushed (push?) or as arguments[0], the frame's only
// value; the tracer hears it.
inline void deliver(const Cell* value, bool push) {
  if (push) stack::push(value);
  else stack::set_last_keep(value);
  if (trace::tracing_q()) trace::fire_event(trace::PUSH, nullptr, -1, nullptr, value);
}

// One expression on a value area of its own in the current frame, through `plan` (the plan of
// `code`) when given; answers the index after it.
i32 eval_next(const Cell* code, i32 pos, i32 end, bool push, plan::Plan* plan = nullptr);
// The expression at the block's index; answers the new index (unchanged at the tail, where the
// result is unset!).
i32 eval_next_index(const Cell* block);

// Calls the any-function `fn` found in code, its arguments from `pos` on (its refinements are
// the elements of `path` after the head, when a path named it); answers the index after its
// last argument. `name` names the frame (null or not a word!: `<anon>`). infix?: the left
// operand is already in place as the first argument.
// eval_call with the refinements taken from the path's elements at index `path_from` on (the
// element after the one that selected the function).
i32 eval_call_from(const Cell* fn, const Cell* code, i32 pos, i32 end, bool push,
                   const Cell* path, i32 path_from, const Cell* name, bool infix);
inline i32 eval_call(const Cell* fn, const Cell* code, i32 pos, i32 end, bool push,
                     const Cell* path, const Cell* name, bool infix) {
  return eval_call_from(fn, code, pos, end, push, path,
                        path ? static_cast<i32>(path->data1) + 1 : 0, name, infix);
}

// The number of trailing block arguments the native `fn` takes directly when they are literal
// blocks (the branches of if, unless and either, the condition and body of while, the bodies of
// the other loops, the block of any, all, case and switch); 0 for any other function.
i32 literal_block_args(const Cell* fn);

// Finishes an infix call of the action `fn` (named by the operator word `name`) whose frame is
// open with both operands fetched: type-checks the right operand and runs the action.
void finish_infix_action(const Cell* fn, const Cell* name);

// Runs a function! whose arguments and local slots are already in the current frame; `context`
// is the node handed to compiled code (unused by interpreted bodies), `kind` the callback kind
// (0 for the interpreter's own calls).
void call_function(const Cell* fn, u32 context, const Cell* call, u32 kind);
void call_routine(const Cell* routine);

// How a path is evaluated: as a set-path (assigning arguments[0] of the current frame) or a
// get-path (a function reached is not called), with the result pushed as a new value or left
// as eval_expression leaves it with push off, and with /case for the selections.
struct PathMode {
  bool set = false;
  bool get = false;
  bool push = false;
  bool case_ = false;
};

// Path evaluation: answers the index after whatever the path consumed from the code.
i32 eval_path(const Cell* path, const Cell* code, i32 pos, i32 end, PathMode mode);

}  // namespace zel::interpreter
