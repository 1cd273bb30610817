// The planned call of if, either and unless: what the general planned call does for them (the
// native's frame named by the calling word, the condition through the plan, the literal branch
// blocks pushed as they stand, the chosen branch run in that frame), without its generic
// argument set-up, since their arguments are known: a condition of any type, then blocks. When
// neither the condition nor the answer runs anything that could raise or be seen (`n < 2`
// choosing `[n]`, an if whose condition fails), not even the frame is opened.
#pragma once
#include "evaluator/block_plan.h"
#include "runtime/cell.h"

namespace zel::interpreter::plan {

enum Conditional : u32 { NOT_ONE, IF, EITHER, UNLESS };

// Which conditional the CALL op (decoded from its callee) calls with literal-block branches, or
// NOT_ONE; decided when the plan is made, the callee being checked before every run.
Conditional conditional_of(const Op& op);

// Runs the CONDITIONAL op `op` (its callee checked against the word `name`) whose arguments
// start at `pos`, answering the position after the call as run_call does; answers -1 before
// evaluating anything when they are missing (the general call then raises). A planned run
// starts only while no trace run is active, so it sends no events.
i32 run_conditional(Plan& p, const Op& op, const Cell* code, i32 pos, i32 end, bool push,
                    const Cell* name);

}  // namespace zel::interpreter::plan
