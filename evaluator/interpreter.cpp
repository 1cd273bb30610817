// Evaluating blocks and single expressions, with the infix look-ahead.
#include "evaluator/interpreter.h"

#include <utility>

#include "datatypes/block.h"
#include "datatypes/constants.h"
#include "datatypes/error.h"
#include "evaluator/block_plan.h"
#include "evaluator/block_run.h"
#include "evaluator/code_access.h"
#include "evaluator/compiled_support.h"
#include "evaluator/infix_fast.h"
#include "evaluator/layer_calls.h"
#include "evaluator/native_depth.h"
#include "evaluator/spec_layout.h"
#include "evaluator/trace_events.h"
#include "evaluator/word_access.h"
#include "runtime/collector.h"
#include "runtime/fire.h"
#include "runtime/roots.h"
#include "runtime/stack.h"
#include "runtime/symbols.h"
#include "runtime/throw.h"
#include "runtime/well_known_words.h"

namespace zel::interpreter {

// The block and index read by current_code; init resets them.
State state{};

namespace {

// Names the frame of every set-path; init gives it the "set-path" symbol.
Cell set_path_name{TYPE_WORD, 0, 0, kNoWordIndex};

void send(u32 event, const Cell* code, i32 pos, const Cell* value) {
  // The position is reported relative to the block's own index: a block at index 2 evaluated at
  // pos 5 reports 3.
  trace::fire_event(event, code, pos - static_cast<i32>(code->data1), nullptr, value);
}

// The next expression of `code`, through its plan when one is given (functions are called).
[[gnu::always_inline]] inline i32 next_expression(plan::Plan* plan, const Cell* code, i32 pos,
                                                  i32 end, bool no_infix, bool push) {
  // Without a plan the walker evaluates the expression, calling any function it meets
  // (functions_as_values false).
  return plan ? plan::run_expression(*plan, code, pos, end, no_infix, push)
              : eval_expression(code, pos, end, no_infix, push, false);
}

}  // namespace

i32 eval_set_word(const Cell* code, i32 pos, i32 end, const Cell& word, bool push,
                  plan::Plan* plan) {
  // Opens a native-like frame named by the set-word, with the word itself as its first value; the
  // assigned value is pushed after it.
  stack::mark_interp_native(&word);
  stack::push(&word);
  // A set-word at the end of the code has no value to take.
  if (pos >= end) fire(ErrorCategory::script, script_error::need_value, &word);
  // The assigned expression takes its own infix chain, so `x: 1 + 2` assigns 3.
  pos = next_expression(plan, code, pos, end, false, true);
  // A pending exit's walk has already trimmed the frames, so nothing here may touch them.
  if (exiting()) return pos;
  finish_set_word(push);
  return pos;
}

i32 eval_set_path(const Cell* code, i32 pos, i32 end, const Cell& path, bool push,
                  plan::Plan* plan) {
  stack::mark_interp_native(&set_path_name);
  // The path is pushed as the frame's first value, so the evaluated value lands in arguments[1].
  stack::push(&path);
  if (pos >= end) fire(ErrorCategory::script, script_error::need_value, &path);
  pos = next_expression(plan, code, pos, end, false, true);
  if (exiting()) return pos;
  Cell* args = stack::arguments();
  // eval_path with set assigns arguments[0], so the value must come first.
  std::swap(args[0], args[1]);  // the value in arguments[0], the path kept after it
  eval_path(&args[1], nullptr, 0, 0, {.set = true});
  if (exiting()) return pos;
  if (push) stack::unwind();
  else stack::unwind_last();
  return pos;
}

namespace {

// The paren runs on a value area of its own, so its result is delivered like any other first
// value.
i32 eval_paren(const Cell& paren, i32 pos, bool push) {
  Cell* const saved = stack::open_area();
  eval_block(&paren, true);
  if (exiting()) return pos;
  if (push) stack::close_area(saved);
  else stack::close_area_last(saved);
  return pos;
}

bool system_issue_q(const Cell* issue) {
  // Both sides are resolved, so an alias of system or system-global matches as well.
  const i32 s = symbol_table::resolve(static_cast<i32>(issue->data2));
  return s == symbol_table::resolve(words::symbol(words::Symbol::system)) ||
         s == symbol_table::resolve(words::symbol(words::Symbol::system_global));
}

i32 eval_word(const Cell* code, i32 pos, i32 end, const Cell& word, bool push) {
  const Cell* v = word::get_checked(&word);
  switch (type_of(v)) {
    case TYPE_FUNCTION: case TYPE_ROUTINE: case TYPE_NATIVE: case TYPE_ACTION: {
      // The value is copied before the call, because evaluation allocates and the collector may
      // move the context's values.
      const Cell fn = *v;
      return eval_call(&fn, code, pos, end, push, nullptr, &word, false);
    }
    // An op! reached as the first value of an expression has no left operand, as in `+ 1 2`.
    case TYPE_OP: fire(ErrorCategory::script, script_error::no_op_arg, &word);
    default:
      if (push) {
        stack::push(v);
      } else {
        // Without push the value replaces arguments[0], and keep leaves it as the frame's only
        // value.
        stack::set_last(v);
        stack::keep();
      }
      if (trace::tracing_q()) trace::fire_event(trace::PUSH, nullptr, -1, nullptr, v);
      return pos;
  }
}

// Dispatches on the type of the value at `pos - 1`.
i32 eval_value(const Cell* code, i32 pos, i32 end, const Cell& value, bool push, bool fav) {
  switch (type_of(&value)) {
    case TYPE_PAREN: return eval_paren(value, pos, push);
    case TYPE_SET_WORD: return eval_set_word(code, pos, end, value, push, nullptr);
    case TYPE_SET_PATH: return eval_set_path(code, pos, end, value, push, nullptr);
    // A get-word delivers the value unevaluated, so a function it holds is not called.
    case TYPE_GET_WORD: deliver(word_value(&value), push); return pos;
    case TYPE_LIT_WORD: {
      // A lit-word evaluates to the plain word with the same binding fields.
      const Cell w{TYPE_WORD, value.data1, value.data2, value.data3};
      deliver(&w, push);
      return pos;
    }
    case TYPE_WORD: return eval_word(code, pos, end, value, push);
    case TYPE_PATH: return eval_path(&value, code, pos, end, {.push = push});
    case TYPE_GET_PATH: return eval_path(&value, code, pos, end, {.get = true, .push = push});
    case TYPE_LIT_PATH: {
      // A lit-path evaluates to a path! over the same series and index.
      const Cell p{TYPE_PATH, value.data1, value.data2, 0};
      deliver(&p, push);
      return pos;
    }
    // An op! cell met directly in code, not through a word, is not handled.
    case TYPE_OP: fire(ErrorCategory::internal, internal_error::not_done);
    case TYPE_FUNCTION: case TYPE_ROUTINE: case TYPE_NATIVE: case TYPE_ACTION:
      // With fav a function value is delivered itself; eval_single passes fav, so `do` of a single
      // function value does not call it.
      if (fav) {
        deliver(&value, push);
        return pos;
      }
      return eval_call(&value, code, pos, end, push, nullptr, nullptr, false);
    case TYPE_ISSUE:
      // Only an issue naming system or system-global followed by a block raises; any other issue
      // is a plain value.
      if (pos < end && type_of(cell_at(code, pos)) == TYPE_BLOCK &&
          system_issue_q(&value)) {
        fire(ErrorCategory::internal, internal_error::zel_system);
      }
      deliver(&value, push);
      return pos;
    default: deliver(&value, push); return pos;
  }
}

}  // namespace

void set_near(const FiredError& e) {
  Cell* value = e.value();
  if (value == nullptr) return;
  Cell* near = error::field(value, error::NEAR);
  // The near field is filled only while it is none, so a position set earlier is kept.
  if (type_of(near) == TYPE_NONE) *near = current_code();
}

void init() {
  // Re-running init resets every piece of evaluator state. The tracer's root marker is
  // unregistered first, so repeated inits register it only once.
  state = State{};
  set_path_name =
      Cell{TYPE_WORD, 0, static_cast<u32>(symbol_table::make("set-path", 8)), kNoWordIndex};
  init_spec_symbols();
  plan::init();
  trace::state = trace::State{};
  collector::unregister(&trace::mark_roots);
  collector::register_(&trace::mark_roots);
  fill_layer_calls();
}

i32 infix_integer_action(Cell fn, const Cell* code, i32 pos, i32 end, bool push, Cell* start,
                         plan::Plan* plan) {
  // Both cells sit in one rooted array, because evaluating the right operand allocates and may
  // move them.
  Cell held[2] = {fn, *cell_at(code, pos)};  // the action and the operator word: one guard
  const CellsRoot held_root(held, 2);
  const Cell& name = held[1];
  *start = *(push ? start : stack::arguments());  // the left operand
  // Top is set to start so the frame mark goes there. It is then raised past the left operand,
  // which becomes arguments[0], and the right operand is pushed as arguments[1].
  stack::record.top = start;
  stack::mark_interp_native(&name);
  stack::record.top = stack::arguments() + 1;
  // The right operand takes no look-ahead, which keeps the chain left to right: in 1 + 2 * 3 only
  // the 2 is taken.
  pos = next_expression(plan, code, pos + 1, end, true, true);
  if (exiting()) return pos;
  Cell* args = stack::arguments();
  // Two integers whose result fits are finished here. Anything else, such as an overflow, a zero
  // divisor or a non-integer right operand, runs the action, which type-checks it first.
  if (!integer_action_in_place(&held[0], &args[0], &args[1])) finish_infix_action(&held[0], &name);
  if (push) stack::unwind();
  else stack::unwind_last();
  return pos;
}

namespace {

// An operator on integer arithmetic whose right operand needs evaluation (a paren, a call, a
// path), taken by infix_integer_action for an integer left operand. Answers the position after
// the right operand, or -1 when the general call must run.
i32 infix_evaluated(Cell fn, const Cell* code, i32 pos, i32 end, bool push, Cell* start,
                    plan::Plan* plan) {
  const Cell* left = push ? start : stack::arguments();
  // Answering -1 leaves eval_infix to the general call: there is no right operand cell, the left
  // is not an integer, or the action is not one of the four.
  if (pos + 1 >= end || type_of(left) != TYPE_INTEGER || !integer_action_q(&fn)) return -1;
  return infix_integer_action(fn, code, pos, end, push, start, plan);
}

// The infix look-ahead after a delivered value (the left operand, at `start` when pushed, else
// in arguments[0]): chains the operators that follow, strictly left to right.
[[gnu::always_inline]] inline i32 eval_infix(const Cell* code, i32 pos, i32 end, bool push,
                                             Cell* start, plan::Plan* plan) {
  const i32 live = tail_index(code);
  // The end is clamped to the block's current tail, since evaluation can shorten the block.
  if (end > live) end = live;
  while (pos < end) {
    const Cell* op = infix_op(code, pos);
    // The chain stops at the first cell that is not a word holding an op!.
    if (op == nullptr) break;
    // While tracing, every in-place step is skipped, so the FETCH and call events are all sent.
    if (trace::tracing_q()) {
      send(trace::FETCH, code, pos, cell_at(code, pos));
    } else if (pos + 1 < end &&
               infix_fast(op, push ? start : stack::arguments(), cell_at(code, pos + 1))) {
      pos += 2;
      continue;
    }
    Cell fn = *op;
    // The op! is retyped to the action or native it wraps, taken from the header's upper 16 bits.
    fn.header = (fn.header >> 16) & kTypeMask;
    if (!trace::tracing_q()) {
      const i32 after = infix_evaluated(fn, code, pos, end, push, start, plan);
      if (after >= 0) {
        pos = after;
        if (exiting()) return pos;
        continue;
      }
    }
    Cell name = *cell_at(code, pos);
    // The spec layout is built on first use; both cells are rooted because building it allocates.
    if (type_of(more_cell(&fn, 1)) != TYPE_BLOCK) {
      // built now: building it pushes, and the left operand moves to the top
      CellRoot fn_root(fn);
      CellRoot name_root(name);
      spec_layout(&fn);
    }
    const Cell* left = push ? start : stack::arguments();
    *start = *left;
    stack::record.top = start;
    // The call starts after the operator word and is named by it.
    pos = eval_call(&fn, code, pos + 1, end, push, nullptr, &name, true);
    if (exiting()) return pos;
  }
  return pos;
}

// The end of an expression whose first value was delivered: the infix look-ahead unless
// no_infix?, then, when the result replaces arguments[0], the frame keeps that one value.
[[gnu::always_inline]] inline i32 finish(const Cell* code, i32 pos, i32 end, bool no_infix,
                                         bool push, Cell* start, plan::Plan* plan) {
  if (!no_infix) {
    pos = eval_infix(code, pos, end, push, start, plan);
    if (exiting()) return pos;
  }
  // A pushed result needs nothing more; a result in arguments[0] is kept as the frame's only
  // value.
  if (!push) keep_result();
  return pos;
}

}  // namespace

i32 eval_infix_pushed(const Cell* code, i32 pos, i32 end) {
  // The left operand is the cell just pushed, one below top.
  return eval_infix(code, pos, end, true, stack::record.top - 1, nullptr);
}

i32 eval_expression(const Cell* code, i32 pos, i32 end, bool no_infix, bool push, bool fav) {
  check_native_depth();
  const trace::CodeScope scope(code, pos);
  // The top is recorded before the first value is pushed, so with push the left operand sits at
  // start.
  Cell* const start = stack::record.top;
  if (trace::tracing_q()) send(trace::FETCH, code, pos, cell_at(code, pos));
  // The cell is copied, because evaluation can move the code block's buffer.
  const Cell value = *cell_at(code, pos);
  pos = eval_value(code, pos + 1, end, value, push, fav);
  if (exiting()) return pos;
  return finish(code, pos, end, no_infix, push, start, nullptr);
}

i32 finish_expression(const Cell* code, i32 pos, i32 end, bool no_infix, bool push, Cell* start,
                      plan::Plan* plan) {
  return finish(code, pos, end, no_infix, push, start, plan);
}

// The block is held by a root, not by a stack slot: the result is kept below such a slot, and
// the frame of a trace handler called while the expression runs would reuse it.
void eval_single(const Cell* value) {
  Cell one{TYPE_NONE, 0, 0, 0};
  block::make_at(&one, 1);
  const CellRoot keep(one);
  // The value is appended after the block is rooted, because appending may move its node.
  block::append_cell(&one, value);
  // fav is true, so a function value given alone is delivered, not called.
  eval_expression(&one, 0, 1, false, false, true);
}

void eval_block_rooted(Cell& code, bool chain) { run_block(code, chain, nullptr, true); }

void eval_block_planned(Cell& code, bool chain, plan::Plan* plan) {
  run_block(code, chain, plan, false);
}

void throw_pending() {
  const u32 code = stack::pending();
  // The pending code is cleared before the throw carries it, so the exit is held only by the
  // throw.
  stack::set_pending(0);
  runtime::throw_(code);
}

Cell eval_for_native(const Cell* block, const Cell* name) {
  // The saved top is restored after the unwind, so the native frame and its slot leave the stack
  // as they found it.
  Cell* const top = stack::record.top;
  stack::mark_native(name);
  // The frame's single slot, preset to unset!, receives the block's value through chain.
  stack::alloc_slot()->header = TYPE_UNSET;
  eval_block(block, true);
  // A pending exit has trimmed the frames, so it must leave before the result slot is read.
  pass_exit();
  // The result is copied out before the unwind releases its slot.
  const Cell result = *stack::arguments();
  stack::unwind();
  stack::record.top = top;
  return result;
}

i32 eval_next(const Cell* code, i32 pos, i32 end, bool push, plan::Plan* plan) {
  Cell* const saved = stack::open_area();
  // The whole expression, infix chain included, runs on the new area. close_area or
  // close_area_last then pushes the result or makes it the last value.
  pos = next_expression(plan, code, pos, end, false, false);
  if (exiting()) return pos;
  if (push) stack::close_area(saved);
  else stack::close_area_last(saved);
  return pos;
}

i32 eval_next_index(const Cell* block) {
  Cell code = *block;
  // The copy is rooted because eval_next allocates; pos is the copy's index after head_cell.
  CellRoot code_root(code);
  block::head_cell(&code);
  const i32 pos = static_cast<i32>(code.data1);
  const i32 end = tail_index(&code);
  if (pos >= end) {
    stack::set_last(&constants::unset_value);
    return pos;
  }
  // push is false, so the result becomes the caller's last value.
  return eval_next(&code, pos, end, false);
}

}  // namespace zel::interpreter
