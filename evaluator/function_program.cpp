// Running compiled function bodies (function_program.h): the table of programs, the values a
// program computes, and its blocks and expressions, each doing on the stacks what the planned
// walk does there (block_run.h, plan_run.cpp, conditional_plan.cpp, invocation.cpp) and handing
// over to the walker where a check fails.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "datatypes/constants.h"
#include "datatypes/typeset.h"
#include "evaluator/block_plan.h"
#include "evaluator/block_run.h"
#include "evaluator/body_entry.h"
#include "evaluator/call_close.h"
#include "evaluator/code_access.h"
#include "evaluator/function_program.h"
#include "evaluator/interpreter.h"
#include "evaluator/literal_blocks.h"
#include "evaluator/native_depth.h"
#include "evaluator/spec_layout.h"
#include "evaluator/trace_events.h"
#include "evaluator/truth.h"
#include "evaluator/word_access.h"
#include "runtime/fire.h"
#include "runtime/memory.h"
#include "runtime/roots.h"
#include "runtime/stack.h"
#include "runtime/throw.h"

namespace zel::interpreter::fprog {

namespace {

// The table: direct-mapped by the body block's node and index, for one collector epoch. An entry
// seen once gets its program at the second run (the first in check mode); one that does not
// compile stays without. While a program runs no entry is emptied or replaced (a run holds raw
// references into its program): a body meeting a stale table or a taken slot then just walks.
constexpr u32 kSlotBits = 10;
struct Entry {
  u32 node = 0;
  i32 head = 0;
  u32 context = 0;
  i32 seen = 0;  // runs so far; -1: does not compile
  std::unique_ptr<Program> program;
};
struct Table {
  Entry entry[1u << kSlotBits];
  std::vector<u32> used;  // the slots filled in this epoch
  u32 epoch = 0;
};
Table* table = nullptr;  // made at the first lookup; lives to the end of the process
i32 active = 0;          // programs running

class Active {
 public:
  Active() { ++active; }
  ~Active() { --active; }
  Active(const Active&) = delete;
  Active& operator=(const Active&) = delete;
};

u32 slot_of(u32 node, i32 head) {
  return ((node ^ static_cast<u32>(head) * 0x9E3779B1u) * 0x9E3779B1u) >> (32 - kSlotBits);
}

// The entries of an old epoch go, unless a program runs.
bool fresh_epoch(Table& t) {
  if (t.epoch == *plan::collector_epoch) return true;
  if (active > 0) return false;
  for (u32 s : t.used) t.entry[s] = Entry{};
  t.used.clear();
  t.epoch = *plan::collector_epoch;
  return true;
}

// find's way for a body met for the first time in the epoch, or for the second (compiled then).
[[gnu::noinline]] Program* find_slow(const Cell* fn, const Cell* body) {
  if (table == nullptr) table = new Table;
  Table& t = *table;
  if (!fresh_epoch(t)) return nullptr;
  const u32 node = body->data2;
  const i32 head = static_cast<i32>(body->data1);
  const u32 s = slot_of(node, head);
  Entry& e = t.entry[s];
  if (e.node != node || e.head != head || e.context != fn->data1) {
    if (active > 0) return nullptr;
    if (e.node == 0) t.used.push_back(s);
    e = Entry{node, head, fn->data1, 0, nullptr};
  }
  if (e.program) return e.program.get();
  if (e.seen < 0 || (++e.seen < 2 && !plan::check_mode)) return nullptr;
  e.program = compile(fn, body);
  if (!e.program) {
    e.seen = -1;
    Cell* const layout = more_cell(fn, 1);
    if (type_of(layout) == TYPE_BLOCK) layout->data3 |= kNoProgram;
  }
  return e.program.get();
}

// The body's program, or null; an entry of this epoch that has its program, or is known to
// have none, is answered inline.
[[gnu::always_inline]] inline Program* find(const Cell* fn, const Cell* body) {
  if (table != nullptr && table->epoch == *plan::collector_epoch) {
    const u32 node = body->data2;
    const i32 head = static_cast<i32>(body->data1);
    const Entry& e = table->entry[slot_of(node, head)];
    if (e.node == node && e.head == head && e.context == fn->data1) {
      if (e.program) return e.program.get();
      if (e.seen < 0) return nullptr;
    }
  }
  return find_slow(fn, body);
}

// The cells of a block are its copies: same_cells unrolled for the short blocks a program holds
// (a branch or paren is a few cells), 16 bytes a step, without a loop counter.
[[gnu::always_inline]] inline bool same_copies(const Cell* a, const Cell* b, i32 n) {
  using Pair = u64 __attribute__((vector_size(16)));
  const auto diff = [&](i32 i) {
    Pair x, y;
    std::memcpy(&x, &a[i], sizeof x);
    std::memcpy(&y, &b[i], sizeof y);
    return x ^ y;
  };
  Pair d{0, 0};
  switch (n) {
    case 6: d |= diff(5); [[fallthrough]];
    case 5: d |= diff(4); [[fallthrough]];
    case 4: d |= diff(3); [[fallthrough]];
    case 3: d |= diff(2); [[fallthrough]];
    case 2: d |= diff(1); [[fallthrough]];
    case 1: d |= diff(0); break;
    default: return plan::same_cells(a, b, n);
  }
  return (d[0] | d[1]) == 0;
}

// same_cell as one 16-byte step: a looked-up callee or operator against the value compiled.
[[gnu::always_inline]] inline bool same_value(const Cell* a, const Cell* b) {
  return same_copies(a, b, 1);
}

// --- trust --------------------------------------------------------------------------------
// The generation moves on at the start of every program run and at the end of every handoff to
// other code (the walker, another callee, an action): only such code can edit a block, set a
// word, start a trace run or run the collector, so a block verified in the current generation
// still has its copies for cells (from the head it was verified at) and its expression's words
// still hold what they held when compiled.
u64 generation = 1;

// The scope of a handoff: whatever it ran, the blocks verified before are verified no more.
class Handoff {
 public:
  Handoff() = default;
  ~Handoff() { ++generation; }
  Handoff(const Handoff&) = delete;
  Handoff& operator=(const Handoff&) = delete;
};

// --- values ---------------------------------------------------------------------------------
// A value is computed only in a block verified in the current generation: its operator words
// hold their op!s and its paren operands their copies, so only the operands' types are tested.

bool general_value(const Value& v, const Cell* locals, Cell* result);

// The operand's value cell (an integer for INT), else null. `scratch` holds what is computed.
const Cell* operand_cell(const Operand& o, const Cell* locals, Cell* scratch) {
  switch (o.kind) {
    case INT: *scratch = Cell{TYPE_INTEGER, 0, static_cast<u32>(o.number), 0}; return scratch;
    case LOCAL: return locals + o.number;
    case WORD: return direct_value(&o.word);
    default: return general_value(*o.paren, locals, scratch) ? scratch : nullptr;
  }
}

// The step of the operator `o` on two integers, as the walker's in-place step gives it: false
// when the step declines.
[[gnu::always_inline]] inline bool step_of(const Operator& o, i32 a, i32 b, Cell* result) {
  *result = Cell{TYPE_INTEGER, 0, 0, 0};  // a float! leaves payload 1 as it finds it
  i32 r = 0;
  switch (integer_step(o.step, a, b, &r, result)) {
    case StepResult::integer: result->data2 = static_cast<u32>(r); return true;
    case StepResult::other: return true;
    default: return false;
  }
}

// The value as the walker's in-place steps give it: false, having changed nothing, when an
// operand is not what was compiled (or a step declines).
[[gnu::noinline]] bool general_value(const Value& v, const Cell* locals, Cell* result) {
  Cell scratch;
  const Cell* first = operand_cell(v.operands[0], locals, &scratch);
  if (first == nullptr) return false;
  if (v.operators.empty()) {  // a lone value: as the word holds it
    if (v.operands[0].kind == PAREN || v.operands[0].kind == INT) {
      *result = *first;
      return true;
    }
    const Cell* plain = plain_of(first);
    if (plain == nullptr) return false;
    *result = *plain;
    return true;
  }
  if (type_of(first) != TYPE_INTEGER) return false;
  i32 acc = static_cast<i32>(first->data2);
  const std::size_t last = v.operators.size() - 1;
  for (std::size_t i = 0; i <= last; ++i) {
    const Operator& o = v.operators[i];
    const Cell* right = operand_cell(v.operands[i + 1], locals, &scratch);
    if (right == nullptr || type_of(right) != TYPE_INTEGER) return false;
    Cell other{TYPE_INTEGER, 0, 0, 0};  // a float! leaves payload 1 as it finds it
    switch (integer_step(o.step, acc, static_cast<i32>(right->data2), &acc, &other)) {
      case StepResult::integer: continue;
      case StepResult::other:
        if (i != last) return false;
        *result = other;
        return true;
      default: return false;
    }
  }
  *result = Cell{TYPE_INTEGER, 0, static_cast<u32>(acc), 0};
  return true;
}

// value_of with the commonest value done inline.
[[gnu::always_inline]] inline bool value_of(const Value& v, const Cell* locals, Cell* result) {
  if (!v.local_step) return general_value(v, locals, result);
  const Cell* left = locals + v.local;
  return type_of(left) == TYPE_INTEGER &&
         step_of(v.operators[0], static_cast<i32>(left->data2), v.literal, result);
}

// --- verification ---------------------------------------------------------------------------

// The value's operator words hold their op!s and its paren operands' cells are their copies.
bool verify_value(const Value& v) {
  for (const Operator& o : v.operators) {
    const Cell* op = direct_value(&o.word);
    if (op == nullptr || !same_value(op, &o.op)) return false;
  }
  for (const Operand& o : v.operands) {
    if (o.kind != PAREN) continue;
    const i32 head = static_cast<i32>(o.cell.data1);
    const i32 n = static_cast<i32>(o.copies.size());
    if (tail_index(&o.cell) - head != n ||
        !same_copies(cell_at(&o.cell, head), o.copies.data(), n) || !verify_value(*o.paren)) {
      return false;
    }
  }
  return true;
}

// The word still holds the callee compiled.
[[gnu::always_inline]] inline bool holds_callee(const Expr& x) {
  const Cell* v = direct_value(&x.word);
  return v != nullptr && same_value(v, &x.callee);
}

// A program's run: the program, the function's values (its frame's arguments), and the
// collector epoch the outermost program started in. A callee compared equal after a collection
// may be another function made at the nodes of one that died, so its typesets, locals and body
// are trusted only in that epoch.
struct Run {
  const Program& program;
  const Cell* locals;
  u32 epoch;
};

// What the expression's run takes as given, tested before it runs anything: its words hold
// what they held when compiled, and for a call or an operator on parens no trace run is active
// (nor, for a call, has a collection passed since the run started).
bool verify_expr(const Expr& x, const Run& r) {
  switch (x.kind) {
    case E_VALUE: return verify_value(x.value);
    case E_CALL:
      if (!holds_callee(x) || trace::state.trace || r.epoch != *plan::collector_epoch) {
        return false;
      }
      for (const Value& a : x.args) {
        if (!verify_value(a)) return false;
      }
      return true;
    case E_PAREN_OP: return holds_callee(x) && !trace::state.trace;
    default: return holds_callee(x) && verify_value(x.value);
  }
}

// The block cell `code` (its index clamped to its tail, as the walker clamps it) has the
// block's copies for cells and its expression's words hold what they held: the block is then
// verified in the current generation.
bool verify(const Block& b, Cell& code, const Run& r) {
  const SeriesBuffer* const series = memory::series_of(code.data2);
  const i32 end = static_cast<i32>((series->tail - series->offset) / sizeof(Cell));
  if (static_cast<i32>(code.data1) > end) code.data1 = static_cast<u32>(end);
  const i32 head = static_cast<i32>(code.data1);
  const i32 n = b.length;
  if (end - head != n || !same_copies(arena::as<Cell>(series->offset) + head, b.copies.data(), n) ||
      !verify_expr(b.expr, r)) {
    return false;
  }
  b.node = code.data2;
  b.head = head;
  b.verified = generation;
  return true;
}

// The block cell is that of a block verified in the current generation.
[[gnu::always_inline]] inline bool trusted(const Block& b, const Cell& code) {
  return b.verified == generation && code.data2 == b.node && static_cast<i32>(code.data1) == b.head;
}

// The current code, as the walker has it while it runs the expression at `head` of the block
// `code`. A program sets it only where other code runs or an error can be raised (a handoff, the
// lock step of check mode, the machine stack's test), the only places where it is read; the
// outermost program run puts back the code it found in every outcome.
[[gnu::always_inline]] inline void at(const Cell& code, i32 head) {
  state.block = &code;
  state.index = head;
}

// The walker's lock step on a value the program computed (check mode), in the expression at
// `head`: false when the walk let the collector run, whose moves the value and the copies the
// expression goes on with may not follow; nothing the expression did is then seen, and the
// walker runs it.
[[gnu::noinline]] bool check_value(const Cell& code, i32 head, i32 pos, i32 span,
                                   const Cell* value) {
  at(code, head);
  const u32 epoch = *plan::collector_epoch;
  plan::check_value(&code, pos, span, value);
  if (*plan::collector_epoch == epoch) return true;
  ++generation;
  return false;
}

// --- blocks ---------------------------------------------------------------------------------

// A body runs its program only far from either stack's end and the machine stack's limit, by
// the frames and values one level takes before the next body's own test: the walker runs it
// there and raises an overflow where it raises it.
bool room_q() {
  constexpr i32 kFrames = 8, kValues = 64;
  return native_room_q() && stack::room_q(kFrames, kValues);
}

// The walker's run of the block's expressions from `pos` (an expression there when `at_expr`,
// else the one before it just ended), as run_expressions goes on: false when an exit is pending.
bool walk_rest(Cell& code, i32 pos, i32 end, bool at_expr) {
  if (!at_expr) {
    if (pos >= end) return true;
    end = std::min(end, tail_index(&code));
    if (pos >= end) return true;
    stack::reset();
  }
  const Handoff handoff;
  state.block = &code;
  plan::Plan* const p = plan::find(&code);
  for (;;) {
    state.index = pos;
    pos = p ? plan::run_expression(*p, &code, pos, end, false, false)
            : eval_expression(&code, pos, end, false, false, false);
    if (exiting()) return false;
    if (pos >= end) return true;
    end = std::min(end, tail_index(&code));
    if (pos >= end) return true;
    stack::reset();
  }
}

// The walker's run of the whole block, as run_block_nested runs it: false when an exit is
// pending.
bool walk_block(Cell& code, bool chain) {
  const Handoff handoff;
  run_block_nested(code, chain, nullptr, true);
  return !exiting();
}

i32 run_expr(const Block& b, Cell& code, i32 head, const Run& r);

// A block's run as run_block_nested runs it (the result chained into the enclosing
// arguments[0] when `chain`), through its program when it is verified, else walked: false when
// an exit is pending.
bool run_block(Cell& code, bool chain, const Block* b, const Run& r) {
  if (b == nullptr || (!trusted(*b, code) && !verify(*b, code, r))) return walk_block(code, chain);
  const i32 head = b->head;
  const i32 end = head + b->length;
  stack::Frame* const caller = stack::current();
  Cell* const saved = stack::open_area();
  const bool ran = guarded_run(caller, [&] {
    const i32 pos = run_expr(*b, code, head, r);
    if (exiting()) return false;
    // the expression mostly ends the block: nothing is left to walk
    return pos >= end ||
           (pos < 0 ? walk_rest(code, head, end, true) : walk_rest(code, pos, end, false));
  });
  if (!ran) return false;
  if (chain) stack::close_area_last(saved);
  else stack::close_area(saved);
  return true;
}

// --- expressions ----------------------------------------------------------------------------
// Each runs the verified block's one expression from `head` in its fresh value area and
// answers the position after what it ran, or -1 when it ran nothing (the walker then runs the
// expression).

i32 run_value(const Expr& x, const Cell& code, i32 head, const Run& r) {
  Cell v;
  if (!value_of(x.value, r.locals, &v)) return -1;
  if (plan::check_mode && !check_value(code, head, head, x.value.span, &v)) return -1;
  stack::set_last_keep(&v);
  return head + x.value.span;
}

// The branch the conditional of kind `cond` takes on `condition`: 0 or 1, -1 for none (if or
// unless declining).
[[gnu::always_inline]] inline i32 chosen_branch(CondKind cond, const Cell* condition) {
  const bool truth = natives::true_q(condition);
  if (cond == C_EITHER) return truth ? 0 : 1;
  return truth == (cond == C_IF) ? 0 : -1;
}

// The conditional as run_conditional runs it with a quiet condition and literal branches.
i32 run_cond(const Block& b, const Cell& code, i32 head, const Run& r) {
  const Expr& x = b.expr;
  const i32 branches = x.cond == C_EITHER ? 2 : 1;
  if (!stack::room_q(1, 2 + branches)) return -1;  // the walker's framed call raises
  Cell condition;
  if (!value_of(x.value, r.locals, &condition)) return -1;
  if (plan::check_mode && !check_value(code, head, head + 1, x.value.span, &condition)) {
    return -1;
  }
  const i32 at = 1 + x.value.span;  // the first branch, from the head
  const i32 chosen = chosen_branch(x.cond, &condition);
  const Cell* answer = chosen < 0 ? &constants::none_value : lone_branch(&b.copies[at + chosen]);
  if (answer != nullptr) {
    const Cell value = *answer;  // the walker's lock step below may move the context's values
    if (plan::check_mode && !check_value(code, head, head, at + branches, &value)) return -1;
    stack::set_last_keep(&value);
    return head + at + branches;
  }
  // the native's frame as PlannedNativeFrame opens it (its name is read once, when it opens)
  stack::push(&x.callee);
  stack::mark_interp_native(&x.word);
  stack::push(&condition);
  for (i32 i = 0; i < branches; ++i) stack::push(&b.copies[at + i]);
  run_catching_exits([&] {
    // an argument cell of the running native: the stack roots it, it outlives the run
    Cell* const branch = stack::arguments() + 1 + chosen;
    if (run_block(*branch, true, x.sides[chosen].get(), r)) stack::keep();
  });
  if (exiting()) return head + at + branches;
  close_planned_call(false);
  stack::keep();
  return head + at + branches;
}

// The body of a call of the program's own function (`held`: the function, its name, its body),
// entered as run_body enters it and run through this program without the table's lookup (the
// run verifies the body as every run does); a tracing attribute takes the general entry.
void run_own_body(Cell* held, const Cell& code, i32 head, const Run& r) {
  if (held[0].header & (kTraceFlag | kNoTraceFlag)) {
    const Handoff handoff;
    at(code, head);
    run_nested_body(&held[0], &held[1], held[2]);
    return;
  }
  const UntracedBodyGuard guard(&held[0]);
  start_body(&held[0]);
  held[2] = *more_cell(&held[0], 0);
  if (type_of(&held[2]) != TYPE_BLOCK) stack::set_last(&constants::unset_value);
  else if (!room_q()) walk_block(held[2], true);
  else run_block(held[2], true, &r.program.body, Run{r.program, stack::arguments(), r.epoch});
  end_body(stack::pending());
}

// The value of a lone branch (Expr::lone) verified in the current generation, for the frame
// whose arguments are `args`, as lone_value takes it: null when it is no plain value.
[[gnu::always_inline]] inline const Cell* lone_of(const Block& side, const Cell* args) {
  const Operand& o = side.expr.value.operands[0];
  switch (o.kind) {
    case INT: return &side.copies[0];
    case LOCAL: return plain_of(&args[o.number]);
    default: return plain_value(&o.word);
  }
}

// A call of the program's own function answered without its frame: nothing the full call does
// could be seen when its body, verified in the current generation, is a conditional choosing,
// on the arguments `args`, a lone branch holding a plain value (or none from if or unless),
// and when the full call would find room for its frame and for the program run of its body
// (else it runs, and raises where the walker raises). False, having done nothing, otherwise.
// The lock step of check mode takes the full call.
bool leaf_call(const Expr& x, const Cell* args, const Run& r) {
  constexpr i32 kFrames = 1 + 8, kValues = 1 + 64;  // the call's, then room_q's at its body
  constexpr std::uintptr_t kMachine = 4096;         // room_q's margin, from a deeper frame
  const Program& p = r.program;
  if (!p.leaf || plan::check_mode) return false;
  // the choice first (it only computes): most calls that are not leaves end there
  const Expr& c = p.body.expr;
  Cell condition;
  if (!value_of(c.value, args, &condition)) return false;
  const i32 chosen = chosen_branch(c.cond, &condition);
  if (chosen >= 0 && !c.lone[chosen]) return false;
  if ((x.callee.header & (kTraceFlag | kNoTraceFlag)) ||
      !stack::room_q(kFrames, kValues + x.arity) || !native_room_q(kMachine)) {
    return false;
  }
  const Cell* body = more_cell(&x.callee, 0);
  if (type_of(body) != TYPE_BLOCK || !trusted(p.body, *body)) return false;
  if (chosen < 0) {
    stack::set_last_keep(&constants::none_value);
    return true;
  }
  const Block& side = *c.sides[chosen];
  Cell branch = p.body.copies[1 + c.value.span + chosen];
  if (!trusted(side, branch) && !verify(side, branch, r)) return false;
  const Cell* value = lone_of(side, args);
  if (value == nullptr) return false;
  stack::set_last_keep(value);
  return true;
}

// The call as the planned call runs it: the frame, the arguments (computed before it opens,
// which nothing sees), the locals, the body, the close.
i32 run_call(const Expr& x, const Cell& code, i32 head, const Run& r) {
  const i32 arity = x.arity;
  Cell args[plan::kMaxArgs];
  i32 pos = head + 1;
  for (i32 i = 0; i < arity; ++i) {
    const Value& a = x.args[static_cast<std::size_t>(i)];
    if (!value_of(a, r.locals, &args[i]) ||
        !typeset::has_q(&x.typesets[static_cast<std::size_t>(i)], type_of(&args[i]))) {
      return -1;
    }
    if (plan::check_mode && !check_value(code, head, pos, a.span, &args[i])) return -1;
    pos += a.span;
  }
  if (x.self && leaf_call(x, args, r)) return pos;
  if (!stack::room_q(1, 2 + arity + x.locals)) return -1;    // the walker's call raises
  Cell held[3] = {x.callee, x.word, constants::none_value};  // the function, its name, its body
  const CellsRoot root(held, 3);
  stack::push(&held[0]);
  stack::mark_interp_func(&held[1]);
  for (i32 i = 0; i < arity; ++i) stack::push(&args[i]);
  if (x.locals > 0) {  // the /local flag, then none for each local word
    stack::push(&constants::false_value);
    for (i32 i = 1; i < x.locals; ++i) stack::push(&constants::none_value);
  }
  if (x.self) {
    run_own_body(held, code, head, r);
  } else {
    const Handoff handoff;
    at(code, head);
    run_nested_body(&held[0], &held[1], held[2]);
  }
  if (exiting()) return pos;
  close_planned_call(false);
  stack::keep();
  return pos;
}

// The rest of `(a) op (b)` in the walker after its left paren ran, with the left operand
// delivered: its look-ahead finds the operator.
i32 finish_paren_op(Cell& code, i32 head, i32 end, Cell* start) {
  const Handoff handoff;
  at(code, head);
  const i32 pos = head + 1;
  return finish_expression(&code, pos, end, false, false, start, nullptr);
}

// `(a) op (b)` as run_paren_operator runs it; once the left paren has run, anything else than
// what was compiled goes on in the walker's look-ahead with the left operand delivered. Each
// paren runs as the planned paren runs, from a rooted copy of its cell: the left one with its
// result chained into arguments[0], the right one with its result pushed.
i32 run_paren_op(const Block& b, Cell& code, i32 head, const Run& r) {
  const Expr& x = b.expr;
  Cell* const start = stack::record.top;
  // the left paren, the right one, the action and the operator word: one guard
  Cell held[4] = {b.copies[0], b.copies[2], x.callee, b.copies[1]};
  held[2].header = (held[2].header >> 16) & kTypeMask;  // the action the op! wraps
  const CellsRoot held_root(held, 4);
  const u64 verified = generation;
  if (!run_block(held[0], true, x.sides[0].get(), r)) return head + 1;
  const i32 pos = head + 1;
  if (generation != verified || type_of(stack::arguments()) != TYPE_INTEGER) {
    // what the left paren ran may have changed the block or the operator: the walker's checks
    // on the block's live cells, from its bound (its end when it started, lowered to its tail)
    const i32 end = std::min(head + 3, tail_index(&code));
    const Cell* cells = cell_at(&code, head);
    const Cell* fn = pos + 1 < end ? direct_value(&cells[1]) : nullptr;
    if (fn == nullptr || !same_value(fn, &x.callee) || !same_value(&cells[1], &x.word) ||
        type_of(&cells[2]) != TYPE_PAREN || type_of(stack::arguments()) != TYPE_INTEGER ||
        trace::state.trace) {
      return finish_paren_op(code, head, end, start);
    }
    held[1] = cells[2];
  }
  *start = *stack::arguments();  // the left operand
  stack::record.top = start;
  stack::mark_interp_native(&held[3]);
  stack::record.top = stack::arguments() + 1;
  // where the operand's entry would test the machine stack, the current code set for its report
  if (!native_room_q(0)) [[unlikely]] {
    at(code, head);
    check_native_depth();
  }
  if (!run_block(held[1], false, x.sides[1].get(), r)) return pos + 2;
  Cell* const args = stack::arguments();
  if (!integer_action_in_place(&held[2], &args[0], &args[1])) {
    const Handoff handoff;
    at(code, head);
    finish_infix_action(&held[2], &held[3]);
  }
  stack::unwind_last();
  stack::keep();
  return pos + 2;
}

// `return value` as the planned return makes it, without the native's frame: the value taken
// and the body's frame trimmed to, the return pending.
i32 run_return(const Expr& x, const Cell& code, i32 head, const Run& r) {
  // the native's own cell, frame and argument
  if (stack::record.ctop >= stack::record.cend || stack::record.top + 2 >= stack::record.end) {
    return -1;
  }
  Cell value;
  if (!value_of(x.value, r.locals, &value)) return -1;
  if (plan::check_mode && !check_value(code, head, head + 1, x.value.span, &value)) return -1;
  return stack::return_unframed(&value) ? head + 1 + x.value.span : -1;
}

i32 run_expr(const Block& b, Cell& code, i32 head, const Run& r) {
  switch (b.expr.kind) {
    case E_VALUE: return run_value(b.expr, code, head, r);
    case E_COND: return run_cond(b, code, head, r);
    case E_CALL: return run_call(b.expr, code, head, r);
    case E_RETURN: return run_return(b.expr, code, head, r);
    default: return run_paren_op(b, code, head, r);
  }
}

// The body's run through its program, in the frame the call opened (its arguments base the
// function's values): a new generation, since anything may have run before it.
[[gnu::noinline]] void run_program(const Program& p, Cell& body) {
  const Active running;
  const CodeGuard guard;
  ++generation;
  run_block(body, true, &p.body, Run{p, stack::arguments(), *plan::collector_epoch});
}

}  // namespace

bool run_body(const Cell* fn, Cell& body) {
  if (trace::state.trace || !room_q()) return false;
  Program* const p = find(fn, &body);
  if (p == nullptr) return false;
  run_program(*p, body);
  return true;
}

}  // namespace zel::interpreter::fprog
