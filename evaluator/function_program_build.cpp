// Compiling a function body into its program (function_program.h): the body's cells decoded
// once, with the values their words hold now, into the forms a program runs; anything else
// leaves the body (or a branch or paren inside it) to the walker. Reads only: compiling never
// allocates, so no cell address it holds can move.
#include <utility>

#include "datatypes/natives.h"
#include "evaluator/block_plan.h"
#include "evaluator/code_access.h"
#include "evaluator/function_program.h"
#include "evaluator/native_entries.h"
#include "evaluator/spec_layout.h"
#include "evaluator/value_natives.h"
#include "evaluator/word_access.h"

namespace zel::interpreter::fprog {

namespace {

constexpr i32 kMaxCells = 32;  // a longer block is not worth a program
constexpr i32 kMaxDepth = 6;   // parens and branches nested in one program

// What compiling reads: the function, its context, and how deep it is.
struct Source {
  const Cell* fn;
  u32 context;
  i32 depth;
};

bool compile_value(const Cell* cells, i32 pos, i32 end, const Source& s, Value& out);

// A word the program may take to hold what it holds now for as long as nothing else runs:
// not one of the function's own words, whose values are the frame's of each call.
bool fixed_word_q(const Cell* cell, const Source& s) {
  return type_of(cell) == TYPE_WORD && cell->data1 != s.context;
}

// The operator step of the word, when it holds an op! the in-place step does.
bool operator_at(const Cell* cell, const Source& s, Operator& out) {
  if (!fixed_word_q(cell, s)) return false;
  const Cell* op = direct_value(cell);
  if (op == nullptr || type_of(op) != TYPE_OP) return false;
  out = Operator{*cell, *op, infix_step(op)};
  return out.step.kind != InfixStep::none;
}

// The cells of a block or paren that compile: non-empty and not too long.
bool block_cells(const Cell* block, std::vector<Cell>& copies) {
  const i32 head = static_cast<i32>(block->data1);
  const i32 n = tail_index(block) - head;
  if (n <= 0 || n > kMaxCells) return false;
  const Cell* cells = cell_at(block, head);
  copies.assign(cells, cells + n);
  return true;
}

bool compile_operand(const Cell* cell, const Source& s, Operand& out) {
  switch (type_of(cell)) {
    case TYPE_INTEGER:
      out.kind = INT;
      out.number = static_cast<i32>(cell->data2);
      return true;
    case TYPE_WORD: {
      if (cell->data1 == s.context && static_cast<i32>(cell->data3) >= 0) {
        out.kind = LOCAL;
        out.number = static_cast<i32>(cell->data3);
        return true;
      }
      const Cell* v = direct_value(cell);
      if (v == nullptr || type_of(v) != TYPE_INTEGER) return false;
      out.kind = WORD;
      out.word = *cell;
      return true;
    }
    case TYPE_PAREN: {
      if (s.depth >= kMaxDepth) return false;
      out.kind = PAREN;
      out.cell = *cell;
      if (!block_cells(cell, out.copies)) return false;
      out.paren = std::make_unique<Value>();
      const i32 n = static_cast<i32>(out.copies.size());
      return compile_value(out.copies.data(), 0, n, Source{s.fn, s.context, s.depth + 1},
                           *out.paren) &&
             out.paren->span == n;
    }
    default: return false;
  }
}

// A value from `pos`: an operand, then operators and operands while an operator follows.
bool compile_value(const Cell* cells, i32 pos, i32 end, const Source& s, Value& out) {
  const i32 start = pos;
  if (pos >= end) return false;
  out.operands.emplace_back();
  if (!compile_operand(&cells[pos++], s, out.operands.back())) return false;
  Operator o;
  while (pos + 1 < end && operator_at(&cells[pos], s, o)) {
    out.operators.push_back(o);
    out.operands.emplace_back();
    if (!compile_operand(&cells[pos + 1], s, out.operands.back())) return false;
    pos += 2;
  }
  if (pos < end && operator_at(&cells[pos], s, o)) return false;  // an operator with no operand
  out.span = pos - start;
  if (out.operators.size() == 1 && out.operands[0].kind == LOCAL && out.operands[1].kind == INT) {
    out.local_step = true;
    out.local = out.operands[0].number;
    out.literal = out.operands[1].number;
  }
  return true;
}

bool compile_block(const Cell* block, const Source& s, Block& out);

// A branch or paren: its program, or null for the walker.
std::unique_ptr<Block> side_block(const Cell* block, const Source& s) {
  auto b = std::make_unique<Block>();
  if (s.depth >= kMaxDepth || !compile_block(block, Source{s.fn, s.context, s.depth + 1}, *b)) {
    return nullptr;
  }
  return b;
}

bool compile_cond(const Cell* cells, i32 n, const Source& s, CondKind kind, Expr& out) {
  out.kind = E_COND;
  out.cond = kind;
  if (!compile_value(cells, 1, n, s, out.value)) return false;
  const i32 branches = kind == C_EITHER ? 2 : 1;
  const i32 at = 1 + out.value.span;
  if (at + branches != n) return false;
  for (i32 i = 0; i < branches; ++i) {
    if (type_of(&cells[at + i]) != TYPE_BLOCK) return false;
    out.sides[i] = side_block(&cells[at + i], s);
  }
  return true;
}

// A call of a function taking only evaluated arguments the planned call fetches directly.
bool compile_call(const Cell* cells, i32 n, const Source& s, const Cell* fn, Expr& out) {
  const Cell* layout = more_cell(fn, 1);
  if (type_of(layout) != TYPE_BLOCK || !plan_direct_q(layout->data3)) return false;
  const i32 arity = plan_arity(layout->data3);
  if (arity > plan::kMaxArgs || tail_index(layout) - static_cast<i32>(layout->data1) < arity) {
    return false;
  }
  out.kind = E_CALL;
  out.self = plan::same_cell(fn, s.fn);
  out.locals = plan_locals(layout->data3);
  i32 pos = 1;
  for (i32 i = 0; i < arity; ++i) {
    const Cell* ts = cell_at(layout, static_cast<i32>(layout->data1) + i);
    if (type_of(ts) != TYPE_TYPESET || arg_kind(ts) != ARG_EVALUATED) return false;
    out.typesets.push_back(*ts);
    out.args.emplace_back();
    if (!compile_value(cells, pos, n, s, out.args.back())) return false;
    pos += out.args.back().span;
  }
  out.arity = arity;
  return pos == n;
}

bool compile_paren_op(const Cell* cells, i32 n, const Source& s, Expr& out) {
  if (n != 3 || type_of(&cells[0]) != TYPE_PAREN || type_of(&cells[2]) != TYPE_PAREN ||
      !fixed_word_q(&cells[1], s)) {
    return false;
  }
  const Cell* op = direct_value(&cells[1]);
  if (op == nullptr || type_of(op) != TYPE_OP) return false;
  Cell action = *op;
  action.header = (action.header >> 16) & kTypeMask;  // the action it wraps
  if (!integer_action_q(&action)) return false;
  out.kind = E_PAREN_OP;
  out.word = cells[1];
  out.callee = *op;
  out.sides[0] = side_block(&cells[0], s);
  out.sides[1] = side_block(&cells[2], s);
  return true;
}

bool compile_expr(const Cell* cells, i32 n, const Source& s, Expr& out) {
  const Cell* first = &cells[0];
  if (fixed_word_q(first, s)) {
    const Cell* v = direct_value(first);
    if (v == nullptr) return false;
    out.word = *first;
    out.callee = *v;
    if (type_of(v) == TYPE_FUNCTION) return compile_call(cells, n, s, v, out);
    if (type_of(v) == TYPE_NATIVE) {
      const natives::Entry e = natives::entry(static_cast<i32>(v->data1));
      if (e == &natives::either_star) return compile_cond(cells, n, s, C_EITHER, out);
      if (e == &natives::if_star) return compile_cond(cells, n, s, C_IF, out);
      if (e == &natives::unless_star) return compile_cond(cells, n, s, C_UNLESS, out);
      if (e != &natives::return_star) return false;
      out.kind = E_RETURN;
      return compile_value(cells, 1, n, s, out.value) && 1 + out.value.span == n;
    }
  }
  if (compile_paren_op(cells, n, s, out)) return true;
  out = Expr{};
  out.kind = E_VALUE;
  return compile_value(cells, 0, n, s, out.value) && out.value.span == n;
}

bool compile_block(const Cell* block, const Source& s, Block& out) {
  if (!block_cells(block, out.copies)) return false;
  out.length = static_cast<i32>(out.copies.size());
  return compile_expr(out.copies.data(), static_cast<i32>(out.copies.size()), s, out.expr);
}

// The value reads no local of the function past its `arity` arguments.
bool reads_arguments(const Value& v, i32 arity) {
  for (const Operand& o : v.operands) {
    if (o.kind == LOCAL && o.number >= arity) return false;
    if (o.kind == PAREN && !reads_arguments(*o.paren, arity)) return false;
  }
  return true;
}

// Program::leaf and the conditional's lone branches, for a function whose frame holds its
// arguments and nothing else.
void mark_leaf(const Cell* fn, Program& p) {
  Expr& x = p.body.expr;
  const Cell* layout = more_cell(fn, 1);
  if (x.kind != E_COND || type_of(layout) != TYPE_BLOCK || !plan_direct_q(layout->data3) ||
      plan_locals(layout->data3) != 0) {
    return;
  }
  const i32 arity = plan_arity(layout->data3);
  if (!reads_arguments(x.value, arity)) return;
  for (i32 i = 0; i < 2; ++i) {
    const Block* side = x.sides[i].get();
    if (side == nullptr || side->expr.kind != E_VALUE) continue;
    const Value& v = side->expr.value;
    x.lone[i] = v.operators.empty() && v.operands[0].kind != PAREN && reads_arguments(v, arity);
  }
  p.leaf = true;
}

}  // namespace

std::unique_ptr<Program> compile(const Cell* fn, const Cell* body) {
  auto p = std::make_unique<Program>();
  p->context = fn->data1;
  if (!compile_block(body, Source{fn, p->context, 0}, p->body)) return nullptr;
  mark_leaf(fn, *p);
  return p;
}

}  // namespace zel::interpreter::fprog
