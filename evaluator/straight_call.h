// A call inside a loop body's straight part (block_plan.h, Straight) of a small pure function:
// `acc: step acc i`, the word holding a function whose body is one pure integer expression (or
// `return` of one) over its arguments, integer literals and words holding integers, with no
// refinements and no locals, each argument an integer literal or a word (an integer when run)
// accepted by the argument's typeset. Its value is the body's expression over the arguments'
// integers, taken without the call: nothing in the body can raise, allocate, be seen or see its
// frame, so no frame is needed, and any check that fails leaves the whole expression (call
// included) to the walker before its store.
//
// A run that does not trust the part checks everything the value assumes: the word still holds
// the function the plan saw (same node, spec and body), its body cell is its copy and the body's
// cells are their copies, `return` still holds its native, the stacks have room for the walker's
// call (so a stack overflow is raised where the walker raises it), every argument is an integer.
// A trusted run runs the expression in the part's register list over the arguments' value cells:
// what the resolving run found holds throughout the loop run, since the part stores into none of
// the words it tested (the callee's, `return`, the operators') and into no block (the body and
// its parens are among the series it does not compare), and runs at the same depth.
#pragma once
#include "runtime/cell.h"

namespace zel::interpreter::plan {

struct Plan;
struct StraightExpr;

struct StraightCall {
  Cell fn;    // the function the word held
  Cell body;  // its body block (cell 0 of its more-block)
  // the return form: the word `return` leading the body, and the native it held
  Cell return_word;
  Cell return_fn;
  bool returns = false;
  u32 pure = 0;  // the body's expression in Plan::pures, its argument words bound to fn's context
  u8 arity = 0;
  u8 unused = 0;  // bit k: argument k is read by no load of the expression
};

// The op at ops[at] is a CALL of such a function followed by its arguments: sets `x` to run it
// (its value VALUE_CALL) and answers the cells it covers (the word and its arguments); else 0.
i32 straight_call(Plan& p, i32 at, StraightExpr& x);

// The first cell of the body's expression when the function's body is still the one the plan
// copied (its block, its length and its cells; the parens are compared as the expression runs);
// else null.
const Cell* callee_expression(const Plan& p, const StraightCall& c);

// The stacks, native and interpreter, have room for the walker's call, with a margin: else the
// walker runs it and raises a stack overflow where it does.
bool call_room_q(const StraightCall& c);

}  // namespace zel::interpreter::plan
