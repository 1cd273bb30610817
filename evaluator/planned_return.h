// The planned call of the return native made without the native's frame: when its argument is
// a value nothing can raise in or see (a lone value, or a pure expression with no word after it,
// which could be an operator), nothing would see that frame either, so the return walks to its
// function from the current frame as the native's own walk would from its frame.
#pragma once
#include "evaluator/block_plan.h"
#include "runtime/cell.h"

namespace zel::interpreter::plan {

// A CALL op of a native (`op`, its callee checked against the word before `pos`) whose
// arguments start at `pos`: when it calls return and the return can be made without its frame,
// made so, answering the position after its argument with the return pending. -1, having done
// nothing, when the call must run: another native, another argument, a frame or value stack the
// call would overflow, no function to return from (the native raises).
i32 run_return(Plan& p, const Op& op, const Cell* code, i32 pos, i32 end);

}  // namespace zel::interpreter::plan
