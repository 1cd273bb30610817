// Running compiled function bodies (function_program.h): the table of programs, the values a
// program computes, and its blocks and expressions, each doing on the stacks what the planned
// walk does there (block_run.h, plan_run.cpp, conditional_plan.cpp, invocation.cpp) and handing
// over to the walker where a check fails.
#include <algorithm>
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
#include "evaluator/native_depth.h"
#include "evaluator/native_frame.h"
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

// --- values ---------------------------------------------------------------------------------

bool general_value(const Value& v, const Cell* locals, Cell* result);

// The paren operand's cells are still its copies: its value, else false.
bool paren_value(const Operand& o, const Cell* locals, Cell* result) {
  const i32 head = static_cast<i32>(o.cell.data1);
  const i32 n = static_cast<i32>(o.copies.size());
  if (tail_index(&o.cell) - head != n || !same_copies(cell_at(&o.cell, head), o.copies.data(), n)) {
    return false;
  }
  return general_value(*o.paren, locals, result);
}

// The operand's value cell (an integer for INT), else null. `scratch` holds what is computed.
const Cell* operand_cell(const Operand& o, const Cell* locals, Cell* scratch) {
  switch (o.kind) {
    case INT: *scratch = Cell{TYPE_INTEGER, 0, static_cast<u32>(o.number), 0}; return scratch;
    case LOCAL: return locals + o.number;
    case WORD: return direct_value(&o.word);
    default: return paren_value(o, locals, scratch) ? scratch : nullptr;
  }
}

// The step of the operator `o` on two integers, as the walker's in-place step gives it: false
// when the operator word no longer holds its op! or the step declines.
[[gnu::always_inline]] inline bool step_of(const Operator& o, i32 a, i32 b, Cell* result) {
  const Cell* op = direct_value(&o.word);
  if (op == nullptr || !same_value(op, &o.op)) return false;
  *result = Cell{TYPE_INTEGER, 0, 0, 0};  // a float! leaves payload 1 as it finds it
  i32 r = 0;
  switch (integer_step(o.step, a, b, &r, result)) {
    case StepResult::integer: result->data2 = static_cast<u32>(r); return true;
    case StepResult::other: return true;
    default: return false;
  }
}

// The value as the walker's in-place steps give it: false, having changed nothing, when a
// copy, an operator word or an operand is not what was compiled (or a step declines).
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
    const Cell* op = direct_value(&o.word);
    if (op == nullptr || !same_value(op, &o.op)) return false;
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

// --- blocks ---------------------------------------------------------------------------------

// A body runs its program only far from either stack's end and the machine stack's limit, by
// the frames and values one level takes before the next body's own test: the walker runs it
// there and raises an overflow where it raises it.
bool room_q() {
  constexpr i32 kFrames = 8, kValues = 64;
  return native_room_q() && stack::room_q(kFrames, kValues);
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

// The walker's run of the block's expressions from `pos` (an expression there when `at_expr`,
// else the one before it just ended), as run_expressions goes on: false when an exit is pending.
bool walk_rest(Cell& code, i32 pos, i32 end, bool at_expr) {
  if (!at_expr) {
    if (pos >= end) return true;
    end = std::min(end, tail_index(&code));
    if (pos >= end) return true;
    stack::reset();
  }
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

i32 run_expr(const Expr& x, Cell& code, i32 head, const Run& r);

// A block's run as run_block_nested runs it (the result chained into the enclosing
// arguments[0] when `chain`), through its program when its cells are the copies, else walked:
// false when an exit is pending.
bool run_block(Cell& code, bool chain, const Block* b, const Run& r) {
  const SeriesBuffer* const series = memory::series_of(code.data2);  // read before anything runs
  i32 end = static_cast<i32>((series->tail - series->offset) / sizeof(Cell));
  if (static_cast<i32>(code.data1) > end) code.data1 = static_cast<u32>(end);
  const i32 head = static_cast<i32>(code.data1);
  const i32 n = b ? static_cast<i32>(b->copies.size()) : 0;
  if (b == nullptr || end - head != n ||
      !same_copies(arena::as<Cell>(series->offset) + head, b->copies.data(), n)) {
    run_block_nested(code, chain, nullptr, true);
    return !exiting();
  }
  CodeGuard guard;
  stack::Frame* const caller = stack::current();
  Cell* const saved = stack::open_area();
  state.block = &code;
  const bool ran = guarded_run(caller, [&] {
    state.index = head;
    const i32 pos = run_expr(b->expr, code, head, r);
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
// Each runs the block's one expression from `head` in its fresh value area and answers the
// position after what it ran, or -1 when it ran nothing (the walker then runs the expression).

i32 run_value(const Expr& x, const Cell& code, i32 head, const Run& r) {
  Cell v;
  if (!value_of(x.value, r.locals, &v)) return -1;
  if (plan::check_mode) plan::check_value(&code, head, x.value.span, &v);
  stack::set_last_keep(&v);
  return head + x.value.span;
}

// The conditional as run_conditional runs it with a quiet condition and literal branches.
i32 run_cond(const Expr& x, const Cell& code, i32 head, const Run& r) {
  const i32 branches = x.cond == C_EITHER ? 2 : 1;
  if (!stack::room_q(1, 2 + branches)) return -1;  // the walker's framed call raises
  const Cell* fn = direct_value(&x.word);
  if (fn == nullptr || !same_value(fn, &x.callee)) return -1;
  Cell condition;
  if (!value_of(x.value, r.locals, &condition)) return -1;
  if (plan::check_mode) plan::check_value(&code, head + 1, x.value.span, &condition);
  const i32 at = head + 1 + x.value.span;
  const bool truth = natives::true_q(&condition);
  const i32 chosen = x.cond == C_EITHER ? (truth ? 0 : 1) : truth == (x.cond == C_IF) ? 0 : -1;
  const Cell* answer =
      chosen < 0 ? &constants::none_value : lone_branch(cell_at(&code, at + chosen));
  if (answer != nullptr) {
    const Cell value = *answer;  // the walker's lock step below may move the context's values
    if (plan::check_mode) plan::check_value(&code, head, at + branches - head, &value);
    stack::set_last_keep(&value);
    return at + branches;
  }
  PlannedNativeFrame frame(x.callee, x.word);
  stack::push(&condition);
  for (i32 i = 0; i < branches; ++i) stack::push(cell_at(&code, at + i));
  frame.run(
      [&] {
        // an argument cell of the running native: the stack roots it, it outlives the run
        Cell* const branch = stack::arguments() + 1 + chosen;
        if (run_block(*branch, true, x.sides[chosen].get(), r)) stack::keep();
      },
      false);
  if (!exiting()) stack::keep();
  return at + branches;
}

// The body of a call of the program's own function (`held`: the function, its name, its body),
// entered as run_body enters it and run through this program without the table's lookup (the
// run compares the body's cells as every run does); a tracing attribute takes the general entry.
void run_own_body(Cell* held, const Run& r) {
  if (held[0].header & (kTraceFlag | kNoTraceFlag)) {
    run_nested_body(&held[0], &held[1], held[2]);
    return;
  }
  const UntracedBodyGuard guard(&held[0]);
  start_body(&held[0]);
  held[2] = *more_cell(&held[0], 0);
  if (type_of(&held[2]) != TYPE_BLOCK) stack::set_last(&constants::unset_value);
  else if (!room_q()) run_block_nested(held[2], true, nullptr, true);
  else run_block(held[2], true, &r.program.body, Run{r.program, stack::arguments(), r.epoch});
  end_body(stack::pending());
}

// The call as the planned call runs it: the frame, the arguments (computed before it opens,
// which nothing sees), the locals, the body, the close.
i32 run_call(const Expr& x, const Cell& code, i32 head, const Run& r) {
  const Cell* fn = direct_value(&x.word);
  if (fn == nullptr || !same_value(fn, &x.callee) || trace::state.trace ||
      r.epoch != *plan::collector_epoch) {
    return -1;
  }
  const auto arity = static_cast<i32>(x.args.size());
  Cell args[plan::kMaxArgs];
  i32 pos = head + 1;
  for (i32 i = 0; i < arity; ++i) {
    const Value& a = x.args[static_cast<std::size_t>(i)];
    if (!value_of(a, r.locals, &args[i]) ||
        !typeset::has_q(&x.typesets[static_cast<std::size_t>(i)], type_of(&args[i]))) {
      return -1;
    }
    if (plan::check_mode) plan::check_value(&code, pos, a.span, &args[i]);
    pos += a.span;
  }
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
  if (x.self) run_own_body(held, r);
  else run_nested_body(&held[0], &held[1], held[2]);
  if (exiting()) return pos;
  close_planned_call(false);
  stack::keep();
  return pos;
}

// `(a) op (b)` as run_paren_operator runs it; once the left paren has run, anything else than
// what was compiled goes on in the walker's look-ahead with the left operand delivered. Each
// paren runs as the planned paren runs, from a rooted copy of its cell: the left one with its
// result chained into arguments[0], the right one with its result pushed.
i32 run_paren_op(const Expr& x, Cell& code, i32 head, const Run& r) {
  Cell* const start = stack::record.top;
  // the left paren, the right one, the action and the operator word: one guard
  Cell held[4] = {*cell_at(&code, head), constants::none_value, constants::none_value,
                  constants::none_value};
  const CellsRoot held_root(held, 4);
  if (!run_block(held[0], true, x.sides[0].get(), r)) return head + 1;
  const i32 pos = head + 1;
  // the walker's bound: the block's end when it started, lowered to its live tail
  const i32 end = std::min(head + 3, tail_index(&code));
  const Cell* cells = cell_at(&code, head);
  const Cell* fn = pos + 1 < end ? direct_value(&cells[1]) : nullptr;
  if (fn == nullptr || !same_value(fn, &x.callee) || !same_value(&cells[1], &x.word) ||
      type_of(&cells[2]) != TYPE_PAREN || type_of(stack::arguments()) != TYPE_INTEGER ||
      trace::state.trace) {
    return finish_expression(&code, pos, end, false, false, start, nullptr);
  }
  held[1] = cells[2];
  held[2] = *fn;
  held[2].header = (held[2].header >> 16) & kTypeMask;
  held[3] = cells[1];
  *start = *stack::arguments();  // the left operand
  stack::record.top = start;
  stack::mark_interp_native(&held[3]);
  stack::record.top = stack::arguments() + 1;
  check_native_depth();  // where the operand's entry would test it
  if (!run_block(held[1], false, x.sides[1].get(), r)) return pos + 2;
  Cell* const args = stack::arguments();
  if (!integer_action_in_place(&held[2], &args[0], &args[1])) {
    finish_infix_action(&held[2], &held[3]);
  }
  stack::unwind_last();
  stack::keep();
  return pos + 2;
}

// `return value` as the planned return makes it, without the native's frame: the value taken
// and the body's frame trimmed to, the return pending.
i32 run_return(const Expr& x, const Cell& code, i32 head, const Run& r) {
  const Cell* fn = direct_value(&x.word);
  if (fn == nullptr || !same_value(fn, &x.callee)) return -1;
  // the native's own cell, frame and argument
  if (stack::record.ctop >= stack::record.cend || stack::record.top + 2 >= stack::record.end) {
    return -1;
  }
  Cell value;
  if (!value_of(x.value, r.locals, &value)) return -1;
  if (plan::check_mode) plan::check_value(&code, head + 1, x.value.span, &value);
  return stack::return_unframed(&value) ? head + 1 + x.value.span : -1;
}

i32 run_expr(const Expr& x, Cell& code, i32 head, const Run& r) {
  switch (x.kind) {
    case E_VALUE: return run_value(x, code, head, r);
    case E_COND: return run_cond(x, code, head, r);
    case E_CALL: return run_call(x, code, head, r);
    case E_RETURN: return run_return(x, code, head, r);
    default: return run_paren_op(x, code, head, r);
  }
}

// The body's run through its program, in the frame the call opened (its arguments base the
// function's values).
[[gnu::noinline]] void run_program(const Program& p, Cell& body) {
  const Active running;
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
