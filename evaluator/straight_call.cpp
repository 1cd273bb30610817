// Calls of small pure functions inside a loop body's straight part (straight_call.h): their
// decoding from the call's op and the function's body, and the checks of the body and the room
// that every run not trusting the part makes.
#include "evaluator/straight_call.h"

#include "datatypes/context.h"
#include "datatypes/natives.h"
#include "datatypes/typeset.h"
#include "evaluator/block_plan.h"
#include "evaluator/code_access.h"
#include "evaluator/native_depth.h"
#include "evaluator/native_entries.h"
#include "evaluator/spec_layout.h"
#include "evaluator/word_access.h"
#include "runtime/stack.h"

namespace zel::interpreter::plan {

static_assert(kMaxArgs <= 8, "StraightCall::unused holds one bit per argument");

namespace {

// The function's spec layout holds its arguments only (no refinement, `return:` type or local),
// each evaluated and accepting an integer.
bool integer_arguments_q(const Cell& fn, i32 arity) {
  const Cell* layout = more_cell(&fn, 1);
  if (type_of(layout) != TYPE_BLOCK ||
      tail_index(layout) - static_cast<i32>(layout->data1) != arity) {
    return false;
  }
  const Cell* ts = cell_at(layout, static_cast<i32>(layout->data1));
  for (i32 k = 0; k < arity; ++k) {
    if (type_of(&ts[k]) != TYPE_TYPESET || arg_kind(&ts[k]) != ARG_EVALUATED ||
        !typeset::has_q(&ts[k], TYPE_INTEGER)) {
      return false;
    }
  }
  return true;
}

// The word, bound outside the function's frame `frame`, holds the return native.
bool return_word_q(const Cell* word, u32 frame, Cell* fn) {
  if (type_of(word) != TYPE_WORD || word->data1 == frame) return false;
  const Cell* v = direct_value(word);
  if (v == nullptr || type_of(v) != TYPE_NATIVE ||
      natives::entry(static_cast<i32>(v->data1)) != &natives::return_star) {
    return false;
  }
  *fn = *v;
  return true;
}

// The arguments at ops[at] on are integer literals or words (whose values are checked when run);
// an argument followed by an operator is another op's (a step or a pure expression).
bool plain_arguments_q(const Plan& p, std::size_t at, i32 arity) {
  if (at + static_cast<std::size_t>(arity) > p.ops.size()) return false;
  for (i32 k = 0; k < arity; ++k) {
    const Op& arg = p.ops[at + static_cast<std::size_t>(k)];
    const bool literal = arg.kind == CONST && type_of(&arg.source) == TYPE_INTEGER;
    if (!literal && arg.kind != VALUE_WORD) return false;
  }
  return true;
}

// Decodes the body of `c.fn` into `c` (its expression added to the plan's pures); false when it
// is not one pure expression, or `return` of one, over the arguments.
bool decode_body(Plan& p, StraightCall& c) {
  c.body = *more_cell(&c.fn, 0);
  if (type_of(&c.body) != TYPE_BLOCK) return false;
  const i32 head = static_cast<i32>(c.body.data1);
  i32 length = tail_index(&c.body) - head;
  if (length <= 0 || length > 0xFFFF) return false;
  const Cell* cells = cell_at(&c.body, head);
  c.returns = return_word_q(cells, c.fn.data1, &c.return_fn);
  if (c.returns) {
    c.return_word = *cells++;
    --length;
  }
  PureExpr e;
  if (!decode_body_expression(e, cells, length, c.fn.data1, c.arity)) return false;
  u32 read = 0;
  for (const PureLoad& l : e.loads) {
    if (l.kind == LOAD_WORD && l.node == c.fn.data1) read |= 1u << l.slot;
  }
  c.unused = static_cast<u8>(~read & ((1u << c.arity) - 1u));
  // each read and each unread argument takes a register
  if (e.loads.size() + static_cast<std::size_t>(__builtin_popcount(c.unused)) >
      static_cast<std::size_t>(kMaxPureSteps)) {
    return false;
  }
  e.span = length;
  c.pure = static_cast<u32>(p.pures.size());
  p.pures.push_back(std::move(e));
  return true;
}

}  // namespace

i32 straight_call(Plan& p, i32 at, StraightExpr& x) {
  const auto i = static_cast<std::size_t>(at);
  if (i >= p.ops.size()) return 0;
  const Op& op = p.ops[i];
  if (op.kind != CALL || type_of(&op.callee) != TYPE_FUNCTION || op.locals != 0 || op.blocks != 0 ||
      !plain_arguments_q(p, i + 1, op.arity) || !integer_arguments_q(op.callee, op.arity) ||
      (context_cell(op.callee.data1)->header & context::kOnStack) == 0) {
    return 0;
  }
  StraightCall c;
  c.fn = op.callee;
  c.arity = op.arity;
  if (!decode_body(p, c)) return 0;
  x.value = VALUE_CALL;
  x.index = static_cast<u32>(p.straight.calls.size());
  p.straight.calls.push_back(c);
  return 1 + op.arity;
}

const Cell* callee_expression(const Plan& p, const StraightCall& c) {
  const Cell* body = more_cell(&c.fn, 0);
  if (!same_cell(body, &c.body)) return nullptr;
  const PureExpr& e = p.pures[c.pure];
  const i32 head = static_cast<i32>(body->data1);
  const i32 from = c.returns ? 1 : 0;
  if (tail_index(body) - head != from + e.span) return nullptr;
  const Cell* cells = cell_at(body, head);
  if (c.returns && !same_cell(cells, &c.return_word)) return nullptr;
  if (!same_cells(cells + from, e.copies.data() + e.levels[0].copy, e.span)) return nullptr;
  return cells + from;
}

bool call_room_q(const StraightCall& c) {
  // the set-word's, the call's and return's frames and values, and the C++ levels of the
  // walker's call down to its body's expression
  return native_room_q(8192) && stack::room_q(8, c.arity + 16);
}

}  // namespace zel::interpreter::plan
