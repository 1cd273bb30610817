// The planned `pick` of a block by an integer (pick_plan.cpp): the PICK and SET_PICK ops' runs,
// and the value a pick takes, for the plan runner and the straight part's register list alike.
// None of them raises: each answers, having done nothing, when the walker must run the call.
#pragma once
#include "evaluator/block_plan.h"
#include "runtime/cell.h"

namespace zel::interpreter::plan {

// A PICK op (see its kind) at `pos`, its word `live`: -1 when the word no longer holds the
// action, else the position after the call, run without the call when it can be.
i32 run_pick(Plan& p, const Op& op, const Cell& live, const Cell* code, i32 pos, i32 end,
             bool push);

// A SET_PICK op at `pos`, its set-word `live`: the value picked and stored without the walk;
// -1 when the walker must run the set-word.
i32 run_set_pick(Plan& p, Op& op, const Cell& live, const Cell* code, i32 pos, i32 end, bool push);

// The value a planned pick takes from the block the word `word` holds for position n: null when
// the word holds no any-block!.
const Cell* picked_value(const Cell* word, i32 n);

}  // namespace zel::interpreter::plan
