// Compiled function bodies: a function body of one expression built from integer arithmetic on
// its arguments, integer words and literals, either/if/unless with a quiet condition and literal
// branch blocks, calls of functions by a word with such arguments, `(a) op (b)` on two parens,
// and `return` of such a value, runs as one program per call instead of an expression entry per
// expression. A call of the program's own function enters the body itself and runs it through
// the same program.
//
// A program mirrors what the planned walk does on the stacks: the same named frames (function,
// conditional, operator), value areas, pushed cells and current code, so back-traces, errors
// and a stack overflow come out byte for byte as the walk gives them. A block it runs is first
// verified: its cells compared with the copies taken when it was compiled, and the words of its
// expression looked up (a callee or operator still the value seen then); each argument is
// checked against its typeset and each operand's type at every run. Anything else hands the
// block to the walker before it has done anything there; once a call in the expression has run,
// the walker takes the rest up from the state it would itself have reached (a left operand
// pending before its operator). While a trace run is active, or near either stack's end or the
// machine stack's limit, the walker runs the whole body.
//
// Trust within a run: nothing but other code (the walker, another callee, an action finishing
// an operator) can edit a block, set a word, start a trace run or run the collector. The
// program's own steps only compute integers, push frames and values on the fixed stacks and
// point the function's context at its frames. So a block verified stays verified until other
// code has run: a trust generation moves on at the start of every program run and at the end of
// every handoff, and a block verified in the current generation, from the same block cell, is
// run without being verified again. The words so trusted are never the function's own (those
// take their values from each call's frame). A call of the function itself whose body, so
// trusted, chooses on the new arguments a branch of one plain value delivers that value without
// a frame (nothing of that call could be seen), when the full call would find room for its frame
// and its body.
//
// Programs live outside the arena, keyed by the body block's node and index like plans and
// valid for one collector epoch: they hold copies only, so a program outliving a collection in
// a running call can only fail its compares, bar a callee: one compared equal after a
// collection may be a new function at a dead one's nodes, so a run makes no call of its own
// once the epoch it started in has passed. None is freed while a program runs.
#pragma once
#include <memory>
#include <vector>

#include "evaluator/infix_fast.h"
#include "runtime/cell.h"

namespace zel::interpreter::fprog {

// One operand of a value: an integer literal, an argument or local of the function (its index
// in the frame), a word of another context holding an integer, or a paren holding a value.
enum OperandKind : u8 { INT, LOCAL, WORD, PAREN };
struct Value;
struct Operand {
  OperandKind kind;
  i32 number = 0;                // INT: the literal; LOCAL: the frame index
  Cell word{};                   // WORD: the word
  std::unique_ptr<Value> paren;  // PAREN: its cells' value
  Cell cell{};                   // PAREN: the paren cell
  std::vector<Cell> copies;      // PAREN: its cells
};
// An operator word, the op! it held and what it does in place.
struct Operator {
  Cell word;
  Cell op;
  InfixStep step;
};
// Operands joined left to right by operators (one fewer), as the walker's in-place steps do
// them: nothing in it can raise, allocate or be seen.
struct Value {
  std::vector<Operand> operands;
  std::vector<Operator> operators;
  i32 span = 0;  // the cells it covers
  // A local, an operator and an integer literal (`n - 1`, `n < 2`), the commonest value, taken
  // from these copies without the general loop.
  bool local_step = false;
  i32 local = 0;
  i32 literal = 0;
};

enum ExprKind : u8 { E_VALUE, E_COND, E_CALL, E_PAREN_OP, E_RETURN };
enum CondKind : u8 { C_IF, C_EITHER, C_UNLESS };
struct Block;
// The block's one expression. E_COND: `word condition [..] [..]`; E_CALL: `word arg...` of a
// function; E_PAREN_OP: `(..) op (..)` with an integer action's op!; E_RETURN: `word value` of
// the return native.
struct Expr {
  ExprKind kind = E_VALUE;
  Value value;  // E_VALUE, E_RETURN; E_COND: the condition
  CondKind cond = C_IF;
  Cell word{};                      // E_COND, E_CALL: the word; E_PAREN_OP: the operator word
  Cell callee{};                    // the native, function or op! it held
  std::unique_ptr<Block> sides[2];  // E_COND: the branches; E_PAREN_OP: the parens (null: walked)
  std::vector<Value> args;          // E_CALL
  i32 arity = 0;                    // E_CALL: of args
  std::vector<Cell> typesets;       // E_CALL: the arguments'
  i32 locals = 0;                   // E_CALL: the callee's local cells
  bool self = false;                // E_CALL: the callee is the function compiled
  // E_COND: the branch is one cell, a literal or a word (none of the function's locals but its
  // arguments), whose value the walker takes with no block run when it is a plain value
  bool lone[2] = {false, false};
};
// A block (a body, branch or paren) of one expression, and its cells when compiled. `node`,
// `head` and `verified`: the block cell and the trust generation in which its cells were last
// found to be the copies and its expression's words to hold what they held then.
struct Block {
  std::vector<Cell> copies;
  i32 length = 0;  // of copies
  Expr expr;
  mutable u32 node = 0;
  mutable i32 head = 0;
  mutable u64 verified = 0;
};
struct Program {
  u32 context = 0;  // the function's context node, to which its LOCAL words are bound
  Block body;
  // The body is a conditional reading only the function's arguments (it has no locals): a call
  // of the function whose chosen branch is lone delivers that branch's value without its frame.
  bool leaf = false;
};

// A hint in the plan word of the function's spec layout (spec_layout.h leaves bits 16-29 of it
// unused): set once the function's body was found not to compile, so that its later calls skip
// the lookup. Only ever a hint: a body edited since then is walked.
inline constexpr u32 kNoProgram = 0x20000000;

// Runs the body block `body` (rooted) of the function `fn` (rooted), whose frame is open with its
// arguments and locals pushed and its context started, as the walker's nested block run would
// (run_block_nested with the result chained): false, having done nothing, when the body has no
// program or must be walked whole. The caller skips it for a function marked kNoProgram.
bool run_body(const Cell* fn, Cell& body);

// The program of a body whose block is `body`, compiled from its cells and the words' current
// values (null when the body is not of that form).
std::unique_ptr<Program> compile(const Cell* fn, const Cell* body);

}  // namespace zel::interpreter::fprog

namespace zel::interpreter {
// The body run of a function called by a planned or compiled run (invocation.cpp): `fn`, `ref`
// and `body` rooted cells, the frame open with the arguments and locals pushed.
void run_nested_body(const Cell* fn, const Cell* ref, Cell& body);
}  // namespace zel::interpreter
