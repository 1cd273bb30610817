// Entry points for the runtime's own callers that decide refinements, words and paths at run
// time: calling an action or native by index with refinement integers, the checked word and
// field accessors, refinement initialisation, compiled path evaluation and the switch lookup.
#pragma once
#include "runtime/cell.h"

namespace zel::actions {

// Calls the stack entry of action `index` (1-based) with one integer per refinement; id 8 (the
// empty slot), id 9 (compare, no language-level action) and ids outside 1-62 raise internal
// `not-done`.
void call_entry(i32 index, const i32* refinements);

// A refinement of a call description: its value, its 1-based position among the callee's
// refinements, the index of its first argument cell and the number of its argument cells.
struct RefinementUse {
  const Cell* value;
  i32 position;
  i32 first;
  i32 count;
};

// Calls a native (native? true, with check? = 1) or an action whose refinements are known only
// now: truthy refinements pass their first argument's index, the others -1 with their argument
// cells set to none!.
void call_with_refinements(i32 index, bool native, i32 refinement_count,
                           const RefinementUse* uses, i32 uses_count);

}  // namespace zel::actions

namespace zel::natives {

// Looks the value at arguments[0] up in the cases block at arguments[1]: steps of one cell
// (push?) or two; a match needs the same type and equality. With to-block? the answer is the
// next block! after the match, else the cell after it (the match itself when last). Pushed
// (push?) or copied into arguments[0]; none! without a match. Answers the cell.
Cell* switch_find(bool push, bool to_block);

}  // namespace zel::natives

namespace zel::function {

// When the value is truthy, sets payload 1 of the cell at arguments + index (the refinement is
// true); else writes none! into the n argument cells after it.
void init_refinement(const Cell* value, i32 index, i32 n);

}  // namespace zel::function
