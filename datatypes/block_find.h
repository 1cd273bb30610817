// The search engine of the block family (block!, paren!, the path types, hash!): find, select
// and put. A search is a linear scan over the block's cells that never allocates; the only new
// cell is the answer, pushed on the evaluation stack. A hash! answers one-value searches for
// keys its index holds exactly through that index instead (which may rehash a table keyed by
// node addresses, so the series and value cells must not lie in a movable buffer).
//
// A value that is itself a block (and no /only) is searched as a sequence of its cells; a
// datatype! or typeset! (and no /only) matches cells by type; anything else matches through
// the compare action with find's equality (strict with /case, identity with /same).
#pragma once
#include "datatypes/action_types.h"

namespace zel::block_find {

// The outcome of a search: the index of the first cell of the match (-1 for none) and the
// number of cells the value stands for (0 for one value).
struct Match {
  i32 index;
  i32 cells;
};

// Searches under find's refinements (/any, /with and /tail are not read here).
Match search(Cell* series, Cell* value, const FindArgs& args);

Cell* find(Cell* series, Cell* value, const FindArgs& args);
Cell* select(Cell* series, Cell* value, const FindArgs& args);
Cell* put(Cell* series, Cell* key, Cell* value, bool case_);

// Whether the cell matches the value as one value under the comparison operator.
bool cell_matches_q(Cell* cell, Cell* value, i32 op, bool by_type);

}  // namespace zel::block_find
