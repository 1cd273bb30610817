// Calling any-function values found in code: the frame, the argument fetch (required
// arguments, refinements named by a path), the entry call of natives and actions, and the
// run of function bodies.
#include <algorithm>
#include <cstddef>

#include "datatypes/block.h"
#include "datatypes/constants.h"
#include "datatypes/function.h"
#include "datatypes/logic.h"
#include "datatypes/map.h"
#include "datatypes/natives.h"
#include "datatypes/registry.h"
#include "datatypes/typeset.h"
#include "evaluator/block_plan.h"
#include "evaluator/block_run.h"
#include "evaluator/body_entry.h"
#include "evaluator/call_close.h"
#include "evaluator/code_access.h"
#include "evaluator/compiled_support.h"
#include "evaluator/function_program.h"
#include "evaluator/infix_fast.h"
#include "evaluator/interpreter.h"
#include "evaluator/literal_blocks.h"
#include "evaluator/native_entries.h"
#include "evaluator/planned_return.h"
#include "evaluator/recorded_step.h"
#include "evaluator/routine_code.h"
#include "evaluator/spec_layout.h"
#include "evaluator/trace_events.h"
#include "evaluator/value_natives.h"
#include "evaluator/word_access.h"
#include "runtime/fire.h"
#include "runtime/roots.h"
#include "runtime/runtime_errors.h"
#include "runtime/stack.h"
#include "runtime/symbols.h"
#include "runtime/throw.h"

namespace zel::interpreter {

namespace {

constexpr i32 kMaxRefinements = 16;

void eval_body(const Cell* fn, const Cell* call, Cell& body);

// What one call needs while its arguments are fetched. The four cells come first, adjacent,
// so that one guard roots them all.
struct Call {
  Cell fn;          // the function (an op! already retyped to what it wraps)
  Cell name;        // the word naming the call, for errors
  Cell ref;         // the call cell trace events report: the path, the name, else the function
  Cell layout;      // the spec layout block; once the arguments are in, the function's body
  const Cell* code; // the code the arguments come from
  i32 end;
  bool infix;
  // The word at `peeked` that the look-ahead after an argument found holding no operator, and
  // the value it reached directly: the next argument starts there and takes it as it is, since
  // nothing runs in between.
  mutable i32 peeked = -1;
  mutable const Cell* peeked_value;
  i32 refinements[kMaxRefinements];
};
constexpr u32 kCallCells = 4;
static_assert(offsetof(Call, layout) == offsetof(Call, fn) + (kCallCells - 1) * sizeof(Cell));

[[noreturn]] void expect_arg(const Call& call, const Cell* value, i32 slot) {
  const Cell type = datatype::value(type_of(value));
  const Cell* word = argument_word(&call.fn, slot);
  const Cell w = word ? *word : Cell{TYPE_NONE, 0, 0, 0};
  fire(ErrorCategory::script, script_error::expect_arg, &call.name, &type, &w);
}

[[noreturn]] void no_arg(const Call& call, i32 slot) {
  const Cell* word = argument_word(&call.fn, slot);
  const Cell w = word ? *word : Cell{TYPE_NONE, 0, 0, 0};
  fire(ErrorCategory::script, script_error::no_arg, &call.name, &w);
}

// The argument just pushed must be of a type the typeset accepts.
[[gnu::always_inline]] inline void check(const Call& call, const Cell* typeset, i32 slot) {
  const Cell* v = stack::record.top - 1;
  if (!typeset::has_q(typeset, type_of(v))) [[unlikely]] expect_arg(call, v, slot);
}

// The value of the argument at `pos` when it starts with a literal that evaluates to itself or
// a word holding a plain value, else null; never while tracing, whose events the full
// evaluation sends.
[[gnu::always_inline]] inline const Cell* simple_arg(const Call& call, i32 pos) {
  if (trace::tracing_q()) return nullptr;
  return lone_value(cell_at(call.code, pos));
}

// The infix operators that follow the pushed argument `left`, before `end`: the in-place steps
// (the caller rules out tracing) are done here; the first other operator goes to the look-ahead.
[[gnu::noinline]] i32 chain_infix(const Call& call, Cell* left, i32 pos, i32 end) {
  while (pos < end) {
    const Cell* next = cell_at(call.code, pos);
    if (type_of(next) != TYPE_WORD) return pos;
    const Cell* op = direct_value(next);
    if (op == nullptr) {
      op = value_if_bound_slow(next);
    } else if (type_of(op) != TYPE_OP) {
      call.peeked = pos;
      call.peeked_value = op;
      return pos;
    }
    if (op == nullptr || type_of(op) != TYPE_OP) return pos;
    if (pos + 1 >= end || !infix_fast(op, left, cell_at(call.code, pos + 1))) {
      return eval_infix_pushed(call.code, pos, call.end);
    }
    pos += 2;
  }
  return pos;
}

// chain_infix, with its commonest answers found inline: no cell left, a cell that is not a word,
// a word whose value, reached directly, is no operator (kept for the next argument as there).
[[gnu::always_inline]] inline i32 look_ahead(const Call& call, Cell* left, i32 pos, i32 end) {
  if (pos >= end) return pos;
  const Cell* next = cell_at(call.code, pos);
  if (type_of(next) != TYPE_WORD) return pos;
  const Cell* op = direct_value(next);
  if (op == nullptr || type_of(op) == TYPE_OP) return chain_infix(call, left, pos, end);
  call.peeked = pos;
  call.peeked_value = op;
  return pos;
}

// Pushes an argument that starts with a simple value, with the infix operators that follow it
// unless the call is itself infix (its right operand takes no look-ahead).
[[gnu::always_inline]] inline i32 push_simple_arg(const Call& call, const Cell* value, i32 pos) {
  Cell* const left = stack::push(value);
  ++pos;
  if (call.infix) return pos;
  return look_ahead(call, left, pos, std::min(call.end, tail_index(call.code)));
}

// Fetches one argument of the given kind, pushing it; answers the new position.
i32 fetch_arg(const Call& call, const Cell* typeset, i32 slot, i32 pos) {
  const u32 kind = arg_kind(typeset);
  if (pos >= call.end) {
    if (kind == ARG_LIT && typeset::has_q(typeset, TYPE_UNSET)) {
      stack::push(&constants::unset_value);
      return pos;
    }
    no_arg(call, slot);
  }
  if (kind == ARG_EVALUATED) {
    if (const Cell* value = simple_arg(call, pos)) return push_simple_arg(call, value, pos);
    return eval_expression(call.code, pos, call.end, call.infix, true, false);
  }
  const Cell v = *cell_at(call.code, pos);
  if (kind == ARG_GET) {
    stack::push(&v);
    return pos + 1;
  }
  switch (type_of(&v)) {
    case TYPE_PAREN: eval_block(&v, false); break;
    case TYPE_GET_WORD: stack::push(word_value(&v)); break;
    case TYPE_GET_PATH: eval_path(&v, nullptr, 0, 0, {.get = true, .push = true}); break;
    default: stack::push(&v); break;
  }
  return pos + 1;
}

Cell* layout_cell(const Call& call, i32 i) { return cell_at(&call.layout, i); }
i32 layout_length(const Call& call) { return tail_index(&call.layout); }

// The required arguments, and for functions the slots of every refinement and its arguments.
// Answers the position.
i32 fetch_required(Call& call, i32 pos) {
  const bool native = native_like_q(type_of(&call.fn));
  const i32 n = layout_length(call);
  bool refinements = false;
  i32 slot = 0;
  for (i32 i = 0; i < n; ++i) {
    const Cell* c = layout_cell(call, i);
    const u32 t = type_of(c);
    if (t == TYPE_INTEGER) break;
    if (t == TYPE_REFINEMENT) {
      refinements = true;
      if (!native) stack::push(&constants::false_value);
      ++slot;
      continue;
    }
    if (arg_kind(c) == ARG_RETURN) continue;
    if (refinements) {
      if (!native) stack::push(&constants::none_value);
    } else if (call.infix && slot == 0) {
      check(call, c, slot);  // the left operand, already in place
    } else {
      const Cell ts = *c;
      pos = fetch_arg(call, &ts, slot, pos);
      if (exiting()) return pos;
      check(call, &ts, slot);
    }
    ++slot;
  }
  return pos;
}

// The required arguments of a call whose plan allows the direct path: the leading layout
// entries, in order; nothing follows them in the frame but a function's locals. Answers the
// position.
i32 fetch_planned(const Call& call, i32 arity, i32 pos, i32 slot = 0) {
  if (call.infix && arity > 0 && slot == 0) {
    check(call, layout_cell(call, 0), 0);  // the left operand, already in place
    slot = 1;
  }
  for (; slot < arity; ++slot) {
    const Cell ts = *layout_cell(call, slot);
    if (arg_kind(&ts) == ARG_EVALUATED && pos < call.end) {
      if (const Cell* value = simple_arg(call, pos)) {
        pos = push_simple_arg(call, value, pos);
      } else {
        pos = eval_expression(call.code, pos, call.end, call.infix, true, false);
      }
    } else {
      pos = fetch_arg(call, &ts, slot, pos);
    }
    if (exiting()) return pos;
    check(call, &ts, slot);
  }
  return pos;
}

// True when two symbol ids name the same word (the same id needs no alias lookup).
bool same_word_q(u32 a, u32 b) {
  return a == b || symbol_table::resolve(static_cast<i32>(a)) ==
                       symbol_table::resolve(static_cast<i32>(b));
}

// The layout index of the refinement named by the element, or -1.

i32 find_refinement(const Call& call, const Cell* element, i32* slot) {
  const i32 n = layout_length(call);
  i32 s = 0;
  for (i32 i = 0; i < n; ++i) {
    const Cell* c = layout_cell(call, i);
    const u32 t = type_of(c);
    if (t == TYPE_INTEGER) break;
    if (t == TYPE_REFINEMENT && same_word_q(c->data2, element->data2)) {
      *slot = s;
      return i;
    }
    if (!(t == TYPE_TYPESET && arg_kind(c) == ARG_RETURN)) ++s;
  }
  return -1;
}

bool element_truth(const Cell* element) {
  if (type_of(element) == TYPE_GET_WORD) {
    const Cell* v = word_value(element);
    if (type_of(v) == TYPE_UNSET) {
      const Cell e = *element;
      fire(ErrorCategory::script, script_error::no_value, &e);
    }
    return !logic::false_value_q(v);
  }
  return true;
}

// The arguments of one refinement (layout index r): fetched; when the refinement is used,
// type-checked and kept (pushed for natives, copied into their slots for functions), else
// dropped.
i32 fetch_refinement_args(Call& call, i32 r, i32 slot, bool used, i32 pos) {
  const bool native = native_like_q(type_of(&call.fn));
  const i32 n = layout_length(call);
  for (i32 i = r + 1; i < n; ++i) {
    const Cell ts = *layout_cell(call, i);
    if (type_of(&ts) != TYPE_TYPESET) break;
    if (arg_kind(&ts) == ARG_RETURN) continue;
    ++slot;
    pos = fetch_arg(call, &ts, slot, pos);
    if (exiting()) return pos;
    if (!used) {  // evaluated and dropped unchecked: a wrapper passes none for it
      stack::pop(1);
      continue;
    }
    check(call, &ts, slot);
    if (!native) {
      *stack::argument(slot) = *stack::get_top();
      stack::pop(1);
    }
  }
  return pos;
}

[[noreturn]] void dup_refine(const Cell* path) {
  const Cell p = *path;
  fire(ErrorCategory::script, script_error::dup_refine, &p);
}

// The refinements named by the path's elements from index `from` on.
i32 fetch_refinements(Call& call, const Cell* path, i32 from, i32 pos) {
  const bool native = native_like_q(type_of(&call.fn));
  const i32 end = tail_index(path);
  for (i32 e = from; e < end; ++e) {
    const Cell element = *cell_at(path, e);
    const u32 t = type_of(&element);
    if (t != TYPE_WORD && t != TYPE_GET_WORD) {
      fire(ErrorCategory::script, script_error::bad_refine, &element);
    }
    const bool used = element_truth(&element);
    i32 slot = 0;
    const i32 r = find_refinement(call, &element, &slot);
    if (r < 0) fire(ErrorCategory::script, script_error::no_refine, &call.name, &element);
    if (native) {
      const i32 ordinal = static_cast<i32>(layout_cell(call, r)->data3);
      if (call.refinements[ordinal - 1] != -1) dup_refine(path);
      if (used) call.refinements[ordinal - 1] = static_cast<i32>(stack::record.top - stack::arguments());
    } else {
      Cell* flag = stack::argument(slot);
      if (flag->data1 != 0) dup_refine(path);
      flag->data1 = used ? 1 : 0;
    }
    pos = fetch_refinement_args(call, r, slot, used, pos);
    if (exiting()) return pos;
  }
  return pos;
}

// A function's local cells: the /local flag, then none for each local word.
void push_plan_locals(i32 locals) {
  if (locals == 0) return;
  stack::push(&constants::false_value);
  for (i32 i = 1; i < locals; ++i) stack::push(&constants::none_value);
}

void push_locals(const Call& call, bool planned) {
  if (planned) {
    push_plan_locals(plan_locals(call.layout.data3));
    return;
  }
  const i32 n = layout_length(call);
  if (n == 0) return;
  const Cell* last = layout_cell(call, n - 1);
  if (type_of(last) != TYPE_INTEGER) return;
  stack::push(&constants::false_value);
  for (i32 i = 1; i < static_cast<i32>(last->data2); ++i) stack::push(&constants::none_value);
}

void call_entry(const Call& call) {
  if (type_of(&call.fn) == TYPE_NATIVE) {
    natives::entry(static_cast<i32>(call.fn.data1))(false, call.refinements);
  } else {
    actions::call_entry(static_cast<i32>(call.fn.data1), call.refinements);
  }
}

// A native whose last arguments are literal blocks: after the arguments before them, the blocks
// are pushed as the argument fetch would push them (the natives' specs take block! there) and
// the native runs without the generic entry (if and either even without their own: the chosen
// branch runs inline here); its own frame, and the loop frame a loop opens, are the same.
// Answers the position after the blocks, or -1 when they are not literal blocks (the fetch then
// goes on from the first of them).
i32 call_with_blocks(const Call& call, i32 blocks, i32 pos) {
  const Cell* const cells = literal_blocks(call.code, pos, call.end, blocks);
  if (cells == nullptr) return -1;
  for (i32 i = 0; i < blocks; ++i) stack::push(&cells[i]);
  const natives::Entry e = natives::entry(static_cast<i32>(call.fn.data1));
  run_catching_exits([&] {
    if (e == &natives::either_star) run_branch(true);
    else if (e == &natives::if_star) run_branch(false);
    else e(false, call.refinements);
  });
  return pos + blocks;
}

i32 fetch_and_call(Call& call, i32 pos, const Cell* path, i32 path_from) {
  if (call.infix) stack::record.top = stack::arguments() + 1;
  const bool planned = path == nullptr && plan_direct_q(call.layout.data3);
  const i32 blocks =
      planned && !call.infix && !trace::tracing_q() ? literal_block_args(&call.fn) : 0;
  if (blocks > 0) {
    const i32 arity = plan_arity(call.layout.data3);
    pos = fetch_planned(call, arity - blocks, pos);  // the arguments before the blocks
    if (exiting()) return pos;
    const i32 after = call_with_blocks(call, blocks, pos);
    if (after >= 0) return after;
    pos = fetch_planned(call, arity, pos, arity - blocks);
  } else {
    pos = planned ? fetch_planned(call, plan_arity(call.layout.data3), pos)
                  : fetch_required(call, pos);
  }
  if (exiting()) return pos;
  if (path) {
    pos = fetch_refinements(call, path, path_from, pos);
    if (exiting()) return pos;
  }
  if (trace::tracing_q()) {
    // an operator is reported as the value of its word, not as the function it wraps
    const Cell* fn = call.infix ? word_value(&call.name) : &call.fn;
    trace::fire_event(trace::CALL, nullptr, -1, &call.ref, fn);
  }
  switch (type_of(&call.fn)) {
    case TYPE_NATIVE: case TYPE_ACTION:
      // an operator whose right operand needed evaluation: integer arithmetic still done here
      if (call.infix && type_of(&call.fn) == TYPE_ACTION &&
          integer_action_in_place(&call.fn, stack::argument(0), stack::argument(1))) {
        break;
      }
      run_catching_exits([&] { call_entry(call); });
      break;
    case TYPE_FUNCTION:
      push_locals(call, planned);
      eval_body(&call.fn, &call.ref, call.layout);  // call.fn is rooted
      break;
    default:
      call_routine(&call.fn);
      break;
  }
  return pos;
}

// Restores a function context's values pointer in every outcome, and the tracing switch when
// the function's `trace` or `no-trace` attribute changed it: any other body leaves the switch as
// its code set it (`trace false` inside traced code pauses the events until `trace true`). The
// function cell is rooted by the caller, so its context node is read from it at both ends.
class BodyGuard {
 public:
  BodyGuard(const Cell* fn, bool tracing)
      : fn_(fn),
        saved_(context_cell(fn->data1)->data2),
        tracing_(tracing),
        attributed_((fn->header & (kTraceFlag | kNoTraceFlag)) != 0) {}
  ~BodyGuard() {
    context_cell(fn_->data1)->data2 = saved_;
    if (attributed_) trace::state.tracing = tracing_;
  }
  BodyGuard(const BodyGuard&) = delete;
  BodyGuard& operator=(const BodyGuard&) = delete;

 private:
  const Cell* fn_;
  u32 saved_;
  bool tracing_;
  bool attributed_;
};

// run_body while a trace run is active or for a function with a tracing attribute.
[[gnu::noinline]] void run_body_traced(const Cell* fn, const Cell* call, Cell& body) {
  BodyGuard guard(fn, trace::state.tracing);
  start_body(fn);
  if (fn->header & kTraceFlag) trace::state.tracing = trace::state.trace;
  if (fn->header & kNoTraceFlag) trace::state.tracing = false;
  body = *more_cell(fn, 0);  // trace handlers allocate; evacuation may move its node
  if (trace::tracing_q()) {
    trace::fire_event(trace::PROLOG, &body, -1, call, fn);
    if (exiting()) return;
  }
  if (type_of(&body) == TYPE_BLOCK) {
    const u32 index = body.data1;  // the epilog reports the body as it was given
    run_block(body, true, nullptr, true);
    body.data1 = index;
  } else {
    stack::set_last(&constants::unset_value);
  }
  const u32 code = stack::pending();
  if (trace::tracing_q()) {
    stack::set_pending(0);
    trace::fire_event(trace::EPILOG, &body, -1, call, fn);
    stack::set_pending(code);
  }
  end_body(code);
}

// `fn` and `body` are rooted cells (the collector keeps their nodes current); `body` receives
// the function's body for its run. Inline in the planned call, whose function call then takes
// one C++ level with its body block. Events are sent only while a trace run is active, which a
// body that starts outside one cannot leave active (a trace run ends where it starts), so such
// a body, without a tracing attribute, runs with no event tests. kNested: called by a planned
// run, which starts only while no trace run is active and holds the plans in use.
template <bool kNested = false>
[[gnu::always_inline]] inline void run_body(const Cell* fn, const Cell* call, Cell& body) {
  if ((!kNested && trace::state.trace) || (fn->header & (kTraceFlag | kNoTraceFlag))) [[unlikely]] {
    run_body_traced(fn, call, body);
    return;
  }
  const UntracedBodyGuard guard(fn);
  start_body(fn);
  const Cell* const more = more_cell(fn, 0);
  const bool walked = (more[1].data3 & fprog::kNoProgram) != 0;  // the layout's hint
  body = more[0];
  if (type_of(&body) == TYPE_BLOCK) {
    if (!kNested) run_block(body, true, nullptr, true);
    else if (walked || !fprog::run_body(fn, body)) run_block_nested(body, true, nullptr, true);
  } else {
    stack::set_last(&constants::unset_value);
  }
  end_body(stack::pending());
}

void eval_body(const Cell* fn, const Cell* call, Cell& body) { run_body<false>(fn, call, body); }

}  // namespace

void run_nested_body(const Cell* fn, const Cell* ref, Cell& body) { run_body<true>(fn, ref, body); }

namespace {

// An argument of a planned call led by the simple value `value` (its cell at `pos`), when the
// plan recorded the step of the operator after it (`n - 1`): pushed as push_simple_arg pushes it,
// with the operator decoded once by the plan. The step is taken when the operator cell still holds
// the op! it held then and the right operand is an integer; anything else is push_simple_arg's.
[[gnu::always_inline]] inline i32 push_planned_step(plan::Plan& p, const Call& call,
                                                    const Cell* value, i32 pos) {
  const i32 end = std::min(call.end, tail_index(call.code));
  const Cell* right = nullptr;
  const plan::Op* const step = plan::recorded_step(p, call.code, pos, end, value, &right);
  if (step == nullptr) return push_simple_arg(call, value, pos);
  Cell* const left = stack::push(value);
  if (right == nullptr || type_of(right) != TYPE_INTEGER ||
      !apply_infix_step(step->step, left, static_cast<i32>(right->data2))) {
    return eval_infix_pushed(call.code, pos + 1, call.end);
  }
  return look_ahead(call, left, pos + 3, end);
}

// The arguments from `from` to `to` of a planned call, fetched as fetch_planned fetches them
// with the typesets the plan copied; an expression argument runs through the plan. Made twice,
// so that a call without recorded steps (op.stepped) pays nothing for them.
template <bool kStepped>
[[gnu::always_inline]] inline i32 fetch_from_plan(plan::Plan& p, const plan::Op& op,
                                                  const Call& call, i32 from, i32 to, i32 pos) {
  for (i32 slot = from; slot < to; ++slot) {
    // a copy of the plan's copy: plans outlive their runs and never change the typesets they
    // hold, but the argument's run may decode an op of the plan again, which adds to them
    const Cell ts = p.typesets[op.typesets + static_cast<u32>(slot)];
    if (arg_kind(&ts) == ARG_EVALUATED && pos < call.end) {
      // (only the plain fetch takes a word read ahead: the test costs stepped calls more than
      // it saves them)
      const Cell* value = !kStepped && pos == call.peeked ? plain_of(call.peeked_value)
                                                          : lone_value(cell_at(call.code, pos));
      if (value != nullptr) {
        pos = kStepped ? push_planned_step(p, call, value, pos) : push_simple_arg(call, value, pos);
      } else {
        // a pure integer argument (one led by a paren or a field path) is pushed directly
        plan::Op* arg = plan::op_at(p, pos);
        const i32 after = arg != nullptr && arg->kind == plan::PURE
                              ? plan::push_pure(p, *arg, call.code, pos, call.end)
                              : -1;
        pos = after >= 0 ? after : plan::run_expression(p, call.code, pos, call.end, false, true);
      }
    } else {
      pos = fetch_arg(call, &ts, slot, pos);
    }
    if (exiting()) return pos;
    if (op.checked & (1u << slot)) check(call, &ts, slot);
  }
  return pos;
}

// Sets the adoptable block of a make (a node; 0: none) and clears it in every outcome, a make
// that never reached the map's own code included.
struct AdoptablePairs {
  explicit AdoptablePairs(u32 node) : set_(node != 0) {
    if (set_) map::adoptable_pairs = node;
  }
  ~AdoptablePairs() {
    if (set_) map::adoptable_pairs = 0;
  }
  AdoptablePairs(const AdoptablePairs&) = delete;
  AdoptablePairs& operator=(const AdoptablePairs&) = delete;

 private:
  bool set_;
};

// The planned call's arguments and run; as fetch_and_call for a call by a plain word. A planned
// run starts only while no trace run is active, and whatever its arguments run ends any trace
// run it starts, so the call sends no events and its arguments take no trace path.
i32 run_planned(plan::Plan& p, const plan::Op& op, Call& call, i32 pos) {
  const i32 before = op.arity - op.blocks;
  pos = op.stepped ? fetch_from_plan<true>(p, op, call, 0, before, pos)
                   : fetch_from_plan<false>(p, op, call, 0, before, pos);
  if (exiting()) return pos;
  if (op.blocks > 0) {
    const i32 after = call_with_blocks(call, op.blocks, pos);
    if (after >= 0) return after;
    pos = op.stepped ? fetch_from_plan<true>(p, op, call, before, op.arity, pos)
                     : fetch_from_plan<false>(p, op, call, before, op.arity, pos);
    if (exiting()) return pos;
  }
  switch (type_of(&call.fn)) {
    case TYPE_FUNCTION:
      push_plan_locals(op.locals);
      run_body<true>(&call.fn, &call.ref, call.layout);  // the call's cells are rooted
      break;
    case TYPE_ROUTINE: call_routine(&call.fn); break;
    default: run_catching_exits([&] { call_entry(call); });
  }
  return pos;
}

Cell anon_word() { return Cell{TYPE_WORD, 0, stack::record.roles.anon, kNoWordIndex}; }

// The natives table index of the return native, or 0: found once, the table being filled at
// start-up before any code runs (a miss only leaves every return to the general call).
u32 return_index() {
  static const u32 index = [] {
    for (i32 i = 1; i <= natives::kTableSize; ++i) {
      if (natives::entry(i) == &natives::return_star) return static_cast<u32>(i);
    }
    return 0u;
  }();
  return index;
}

}  // namespace

i32 plan::run_return(plan::Plan& p, const plan::Op& op, const Cell* code, i32 pos, i32 end) {
  if (op.callee.data1 != return_index() || op.callee.data1 == 0) return -1;
  end = std::min(end, tail_index(code));
  // the native's own cell, frame and argument
  if (pos >= end || stack::record.ctop >= stack::record.cend ||
      stack::record.top + 2 >= stack::record.end) {
    return -1;
  }
  plan::Op* arg = plan::op_at(p, pos);
  i32 after = pos + 1;
  if (arg != nullptr && arg->kind == plan::PURE) after = pos + p.pures[arg->pure].span;
  if (after > end || (after < end && type_of(cell_at(code, after)) == TYPE_WORD)) return -1;
  Cell value;
  if (after == pos + 1) {
    const Cell* v = lone_value(cell_at(code, pos));
    if (v == nullptr) return -1;
    value = *v;  // the walker's lock step below may move the context's values
    if (plan::check_mode) plan::check_value(code, pos, 1, &value);
  } else if (!plan::pure_value_at(p, *arg, code, pos, end, &value)) {
    return -1;
  }
  return stack::return_unframed(&value) ? after : -1;
}

i32 literal_block_args(const Cell* fn) {
  if (type_of(fn) != TYPE_NATIVE) return 0;
  const natives::Entry e = natives::entry(static_cast<i32>(fn->data1));
  if (e == &natives::either_star) return 2;
  if (e == &natives::if_star) return 1;
  if (e == &natives::while_star) return 2;
  static constexpr natives::Entry kOneBlock[] = {
      &natives::unless_star,  &natives::until_star,   &natives::loop_star, &natives::repeat_star,
      &natives::forever_star, &natives::foreach_star, &natives::any_star,  &natives::all_star,
      &natives::case_star,    &natives::switch_star};
  return std::find(std::begin(kOneBlock), std::end(kOneBlock), e) != std::end(kOneBlock) ? 1 : 0;
}

i32 eval_call_from(const Cell* fn, const Cell* code, i32 pos, i32 end, bool push,
                   const Cell* path, i32 path_from, const Cell* name, bool infix) {
  Call call;
  call.fn = *fn;
  call.name = name && type_of(name) == TYPE_WORD ? *name : anon_word();
  call.ref = path ? *path : name && type_of(name) == TYPE_WORD ? *name : call.fn;
  call.layout = constants::none_value;
  CellsRoot call_root(&call.fn, kCallCells);
  call.layout = *spec_layout(&call.fn);
  call.code = code;
  call.end = end;
  call.infix = infix;
  if (native_like_q(type_of(&call.fn))) {  // only natives and actions take refinement places
    std::fill(std::begin(call.refinements), std::end(call.refinements), -1);
  }
  if (trace::tracing_q()) {
    if (infix) ++stack::record.top;
    trace::fire_event(trace::OPEN, nullptr, -1, nullptr, &call.name);
    if (infix) --stack::record.top;
  }
  if (!infix) stack::push(&call.fn);
  const u32 t = type_of(&call.fn);
  if (t == TYPE_FUNCTION) stack::mark_interp_func(&call.name);
  else if (t == TYPE_NATIVE || t == TYPE_ACTION || t == TYPE_ROUTINE) stack::mark_interp_native(&call.name);
  else runtime::error(runtime::kErrorNoSwitchMatch, 0);
  pos = fetch_and_call(call, pos, path, path_from);
  if (exiting()) return pos;
  if (push) stack::unwind();
  else stack::unwind_last();
  if (trace::tracing_q()) {
    trace::fire_event(trace::RETURN, nullptr, -1, &call.ref, push ? stack::get_top() : stack::arguments());
  }
  if (!infix) {
    if (push) {
      Cell* result = stack::get_top();
      result[-1] = *result;
    }
    stack::pop(1);
  }
  return pos;
}

namespace {

// Fills the call record of a planned call of `op`'s callee by `name` over `code` up to `end`,
// then pushes the function and marks its frame, as the walker's call does. The caller roots the
// record's cells first: they are all set before the push, the first step that can allocate.
inline void open_planned_call(Call& call, const plan::Op& op, const Cell* code, i32 end,
                              const Cell* name, bool function) {
  call.fn = op.callee;
  call.name = *name;
  call.ref = *name;
  call.layout = constants::none_value;
  call.code = code;
  call.end = end;
  call.infix = false;
  // refinement places are for natives and actions; a routine never reads them
  if (!function) std::fill(std::begin(call.refinements), std::end(call.refinements), -1);
  stack::push(&call.fn);
  if (function) stack::mark_interp_func(&call.name);
  else stack::mark_interp_native(&call.name);
}

}  // namespace

i32 plan::run_call(plan::Plan& p, const plan::Op& op, const Cell* code, i32 pos, i32 end, bool push,
                   const Cell* name) {
  const bool function = type_of(&op.callee) == TYPE_FUNCTION;
  Call call;
  CellsRoot call_root(&call.fn, kCallCells);
  open_planned_call(call, op, code, end, name, function);
  pos = run_planned(p, op, call, pos);
  if (exiting()) return pos;
  close_planned_call(push);
  return pos;
}

namespace {

// The position after `map! reduce [...]` at `pos` when those cells are still the plan's copies
// and that shape: map! a word holding the datatype, reduce a CALL op whose word holds the
// reduce native still, then a literal block; else -1. reduce makes a new block of that block's
// values, which the code it runs cannot reach (nothing names it before reduce returns).
i32 fresh_map_spec(plan::Plan& p, const Cell* code, i32 pos, i32 end) {
  if (pos + 3 > std::min(end, tail_index(code))) return -1;
  const Cell* cells = cell_at(code, pos);
  const plan::Op* type = plan::op_at(p, pos);
  const plan::Op* reduce = plan::op_at(p, pos + 1);
  const plan::Op* block = plan::op_at(p, pos + 2);
  if (type == nullptr || reduce == nullptr || block == nullptr || reduce->kind != plan::CALL ||
      !plan::same_cell(&cells[0], &type->source) || !plan::same_cell(&cells[1], &reduce->source) ||
      !plan::same_cell(&cells[2], &block->source) || type_of(&cells[0]) != TYPE_WORD ||
      type_of(&cells[2]) != TYPE_BLOCK) {
    return -1;
  }
  const Cell* datatype = direct_value(&cells[0]);
  if (datatype == nullptr || type_of(datatype) != TYPE_DATATYPE || datatype->data1 != TYPE_MAP) {
    return -1;
  }
  const Cell* fn = direct_value(&cells[1]);
  if (fn == nullptr || !plan::same_cell(fn, &reduce->callee) || type_of(fn) != TYPE_NATIVE ||
      natives::entry(static_cast<i32>(fn->data1)) != &natives::reduce_star) {
    return -1;
  }
  return pos + 3;
}

}  // namespace

i32 plan::run_make_map(plan::Plan& p, const plan::Op& op, const Cell* code, i32 pos, i32 end,
                       bool push, const Cell* name) {
  const i32 fresh_after = fresh_map_spec(p, code, pos, end);
  if (fresh_after < 0) return run_call(p, op, code, pos, end, push, name);
  Call call;
  CellsRoot call_root(&call.fn, kCallCells);
  open_planned_call(call, op, code, end, name, false);
  // as run_planned runs an action's call; the spec is the block reduce made when the fetch of
  // the second argument ended right after the literal block (no operator took the block)
  pos = op.stepped ? fetch_from_plan<true>(p, op, call, 0, op.arity, pos)
                   : fetch_from_plan<false>(p, op, call, 0, op.arity, pos);
  if (exiting()) return pos;
  const Cell* spec = pos == fresh_after ? stack::argument(1) : nullptr;
  {
    const AdoptablePairs adoptable(spec != nullptr && type_of(spec) == TYPE_BLOCK ? spec->data2
                                                                                  : 0);
    run_catching_exits([&] { call_entry(call); });
  }
  if (exiting()) return pos;
  close_planned_call(push);
  return pos;
}

void finish_infix_action(const Cell* fn, const Cell* name) {
  Call call;
  call.fn = *fn;
  call.name = *name;
  call.ref = constants::none_value;
  call.layout = constants::none_value;
  CellsRoot call_root(&call.fn, kCallCells);
  call.layout = *spec_layout(&call.fn);
  call.code = nullptr;
  call.end = 0;
  call.infix = true;
  std::fill(std::begin(call.refinements), std::end(call.refinements), -1);
  check(call, layout_cell(call, 1), 1);
  run_catching_exits([&] { call_entry(call); });
}

namespace {

// Runs the body of a function called back from native code; an exit it does not consume stays
// pending.
void run_function(const Cell* fn, const Cell* call, u32 kind) {
  // callbacks run untraced; the switch comes back in every outcome
  struct Untraced {
    bool on;
    ~Untraced() { if (on) trace::state.tracing = true; }
  } const untraced{kind != 0 && trace::state.tracing};
  if (untraced.on) trace::state.tracing = false;
  Cell cells[2] = {*fn, constants::none_value};  // the function, then its body
  const CellsRoot root(cells, 2);
  eval_body(&cells[0], call, cells[1]);
}

}  // namespace

void call_function(const Cell* fn, u32, const Cell* call, u32 kind) {
  run_function(fn, call, kind);
  pass_exit();  // the native code that called back cannot go on
}

void call_routine(const Cell* fn) {
  const i32 index = static_cast<i32>(function::more(fn, function::CODE)->data2);
  routines::code(index)();
}

}  // namespace zel::interpreter
