// reduce and compose: blocks built by evaluation. Every intermediate value stays on the value
// stack (the collector's root) while the walk allocates; a literal that reduce adds as it is
// stays reachable from the code block.
#include <algorithm>

#include "datatypes/block.h"
#include "datatypes/constants.h"
#include "evaluator/code_access.h"
#include "evaluator/held_plan.h"
#include "evaluator/infix_fast.h"
#include "evaluator/interpreter.h"
#include "evaluator/reducing.h"
#include "evaluator/value_natives.h"
#include "runtime/fire.h"
#include "runtime/roots.h"
#include "runtime/stack.h"

namespace zel::natives {

namespace reducing {

namespace {

constexpr u32 kNewLine = 0x40000000;

using interpreter::tail_index;

bool function_q(u32 t) {
  return t == TYPE_FUNCTION || t == TYPE_NATIVE || t == TYPE_ACTION || t == TYPE_OP ||
         t == TYPE_ROUTINE;
}

// Where added values go: a new or given block, appended at its tail or inserted at its index.
struct Target {
  Cell* cell;
  bool insert;
  i32 first;  // out's index before the first addition

  void add(const Cell* value) {
    if (insert) block::insert_value(cell, value, true, false);
    else block::append_cell(cell, value);
  }
  // The result: a new block at its head, or out at its first added value (append) or past the
  // added values (insert).
  Cell result(bool given) const {
    Cell r = *cell;
    if (given && !insert) r.data1 = static_cast<u32>(first);
    return r;
  }
};

Target open_target(Cell* out, const Cell* value) {
  if (out != nullptr) {
    block::head_cell(out);
    const bool at_tail = block::at_tail_q(out);
    const i32 first = at_tail ? block::length_from_head(out) + static_cast<i32>(out->data1)
                              : static_cast<i32>(out->data1);
    return Target{out, !at_tail, first};
  }
  Cell* fresh = stack::push(&constants::none_value);
  const i32 n = block::length_from_head(value);
  block::make_at(fresh, n < 1 ? 1 : n);
  return Target{fresh, false, 0};
}

Cell body_word() { return Cell{TYPE_WORD, 0, stack::record.roles.body, kNoWordIndex}; }

// Values that evaluate to themselves.
bool inert_q(u32 t) {
  switch (t) {
    case TYPE_STRING:
    case TYPE_INTEGER:
    case TYPE_FLOAT:
    case TYPE_CHAR:
    case TYPE_BLOCK:
    case TYPE_FILE:
    case TYPE_URL:
    case TYPE_TAG:
    case TYPE_EMAIL:
    case TYPE_BINARY:
    case TYPE_PAIR:
    case TYPE_TUPLE:
    case TYPE_TIME:
    case TYPE_DATE:
    case TYPE_MONEY:
    case TYPE_PERCENT:
    case TYPE_LOGIC:
    case TYPE_NONE: return true;
    default: return false;
  }
}

// quick_value, inline in reduce's own loop.
[[gnu::always_inline]] inline i32 quick_value_at(const Cell* code, i32 pos, i32 end, Cell* value) {
  if (interpreter::trace::tracing_q()) return -1;
  // Nothing below allocates: the cells stay where they are.
  const Cell* const cells = interpreter::cells_of(code);
  const Cell* c = cells + pos;
  const u32 t = type_of(c);
  if (t == TYPE_LIT_WORD) {
    *value = Cell{TYPE_WORD, c->data1, c->data2, c->data3};
  } else if (inert_q(t)) {
    *value = *c;
  } else if (t == TYPE_WORD) {
    const Cell* v = interpreter::plain_value(c);
    if (v == nullptr) return -1;
    *value = *v;
  } else {
    return -1;
  }
  value->header &= ~kNewLine;
  // The look-ahead stops at the live tail, as the walker's does when the block shrank.
  const i32 stop = std::min(end, interpreter::tail_index(code));
  for (++pos; pos < stop; pos += 2) {
    const Cell* next = cells + pos;
    if (type_of(next) != TYPE_WORD) return pos;
    const Cell* op = interpreter::value_if_bound(next);
    if (op == nullptr || type_of(op) != TYPE_OP) return pos;
    if (pos + 1 >= stop || !interpreter::infix_fast(op, value, cells + pos + 1)) return -1;
  }
  return pos;
}

}  // namespace

i32 quick_value(const Cell* code, i32 pos, i32 end, Cell* value) {
  return quick_value_at(code, pos, end, value);
}

namespace {

// A new block's values wait on the value stack (a collector root) until the last one, so the
// block is made at its final length; past kGathered values they spill into a block sized by the
// code, which the rest is appended to.
constexpr i32 kGathered = 64;

// Moves the `count` values on the stack top into the target's new block, made for `capacity`.
void settle(Target& target, i32 count, i32 capacity) {
  block::make_at(target.cell, std::max(capacity, 1));
  const Cell* values = stack::record.top - count;
  std::copy(values, values + count, block::alloc_tail_cells(target.cell, count));
  stack::pop(count);
}

}  // namespace

void reduce_block(const Cell* value, Cell* out) {
  Cell* const result = stack::arguments();
  Cell* code = stack::push(value);
  i32 end = interpreter::clamp_to_tail(code);
  Target target = out != nullptr ? open_target(out, code)
                                 : Target{stack::push(&constants::none_value), false, 0};
  bool gathering = out == nullptr;
  i32 gathered = 0;
  const Cell body = body_word();
  stack::mark_native(&body);
  // The frame's own first cell stays apart from the gathered values.
  if (gathering) stack::push(&constants::none_value);
  interpreter::plan::HeldPlan plan(code);
  for (i32 pos = static_cast<i32>(code->data1); pos < end;) {
    Cell quick;
    if (const i32 next = quick_value_at(code, pos, end, &quick); next >= 0) {
      pos = next;
      stack::push(&quick);
    } else {
      pos = interpreter::eval_next(code, pos, end, true, plan.get());
      if (interpreter::exiting()) return;
      stack::get_top()->header &= ~kNewLine;
    }
    if (!gathering) {
      target.add(stack::get_top());
      stack::pop(1);
    } else if (++gathered == kGathered) {
      settle(target, gathered, block::length_from_head(code));
      gathering = false;
    }
    // As the walker's, the end only ever lowers to the live tail of a block that shrank.
    end = std::min(end, tail_index(code));
  }
  if (gathering) settle(target, gathered, gathered);
  stack::unwind();
  *result = target.result(out != nullptr);
  stack::keep();
}

namespace {

void splice(Target& target, const Cell* source) {
  const i32 head = static_cast<i32>(source->data1);
  const i32 n = block::length_from_head(source);
  for (i32 k = 0; k < n; ++k) {
    const Cell c = *block::abs_cell_at(source, head + k);
    target.add(&c);
  }
}

// Adds a paren's result: unset! adds nothing; without only? a block is spliced (an empty one
// adds nothing).
void add_paren_result(Target& target, const Cell* v, bool only) {
  if (type_of(v) == TYPE_UNSET) return;
  if (type_of(v) == TYPE_BLOCK && !only) return splice(target, v);
  target.add(v);
}

// Composes one level; answers the stack cell holding the result (null when an exit is
// pending). Everything the level pushed is dropped but that cell.
Cell* compose_level(const Cell* value, bool deep, bool only, Cell* out) {
  Cell* const base = stack::record.top;
  Cell* code = stack::push(value);
  block::head_cell(code);
  Target target = open_target(out, code);
  for (i32 pos = static_cast<i32>(code->data1); pos < tail_index(code); ++pos) {
    Cell* const mark = stack::record.top;
    Cell* v = stack::push(block::abs_cell_at(code, pos));
    if (type_of(v) == TYPE_BLOCK && deep) {
      v = compose_level(v, true, only, nullptr);
      if (v == nullptr) return nullptr;
      target.add(v);
    } else if (type_of(v) == TYPE_PAREN) {
      if (block::length_from_head(v) > 0) {
        interpreter::eval_block(v, false);
        if (interpreter::exiting()) return nullptr;
        add_paren_result(target, stack::get_top(), only);
      }
    } else {
      target.add(v);
    }
    stack::record.top = mark;
  }
  *base = target.result(out != nullptr);
  stack::record.top = base + 1;
  return base;
}

}  // namespace

void compose_block(const Cell* value, bool deep, bool only, Cell* out) {
  Cell* const result = stack::arguments();
  if (type_of(value) != TYPE_BLOCK) {
    const Cell expected{TYPE_DATATYPE, TYPE_BLOCK, 0, 0};
    const Cell got{TYPE_DATATYPE, type_of(value), 0, 0};
    fire(ErrorCategory::script, script_error::expect_val, &expected, &got);
  }
  const Cell* r = compose_level(value, deep, only, out);
  if (r == nullptr) return;
  *result = *r;
  stack::keep();
}

}  // namespace reducing

namespace {

// The value of one expression: a word's value, a paren's result, a path's target.
void reduce_one(Cell* args) {
  if (reducing::function_q(type_of(args))) return;
  interpreter::eval_single(args);
}

}  // namespace

void compose_star(bool, const i32* refinements) {
  Cell* const args = stack::arguments();
  Cell* out = refinements[2] == -1 ? nullptr : &args[refinements[2]];
  reducing::compose_block(args, refinements[0] != -1, refinements[1] != -1, out);
}

void reduce_star(bool, const i32* refinements) {
  Cell* const args = stack::arguments();
  Cell* out = refinements[0] == -1 ? nullptr : &args[refinements[0]];
  if (type_of(args) == TYPE_BLOCK) return reducing::reduce_block(args, out);
  if (out == nullptr) return reduce_one(args);
  // The evaluation trims the frame to its result, so the out block is kept aside meanwhile.
  Cell out_block = *out;
  CellRoot out_root(out_block);
  reduce_one(args);
  if (interpreter::exiting()) return;
  Cell* v = stack::push(args);
  out = stack::push(&out_block);
  reducing::Target target = reducing::open_target(out, nullptr);
  target.add(v);
  args[0] = target.result(true);
  stack::keep();
}

}  // namespace zel::natives
