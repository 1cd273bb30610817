// The planned call of if, either and unless: what the general planned call does for them (the
// native's frame named by the calling word, the condition through the plan, the literal branch
// blocks pushed as they stand, the chosen branch run in that frame), without its generic
// argument set-up, since their arguments are known: a condition of any type, then blocks.
#pragma once
#include "evaluator/block_plan.h"
#include "runtime/cell.h"

namespace zel::interpreter::plan {

// Whether the CALL op may call if, either or unless: one argument before its literal blocks
// (the loops, case and any take none, so they pay only this test).
inline bool conditional_shape_q(const Op& op) { return op.blocks > 0 && op.arity == op.blocks + 1; }

// Runs the CALL op `op` (its callee checked against the word `name`) whose arguments start at
// `pos`, when it calls if, either or unless, answering the position after the call as run_call
// does; answers -1 before evaluating anything for any other op, or while tracing (the general
// call then runs).
i32 run_conditional(Plan& p, const Op& op, const Cell* code, i32 pos, i32 end, bool push,
                    const Cell* name);

}  // namespace zel::interpreter::plan
