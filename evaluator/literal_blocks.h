// Natives called straight with literal block arguments (the loops, case, if and either, as the
// plan and the general call run them): the test that the argument cells are literal blocks, the
// empty refinement list such a call passes, and the catch that turns an exit thrown across C++
// back into a pending one.
#pragma once
#include <algorithm>

#include "evaluator/code_access.h"
#include "evaluator/infix_fast.h"
#include "runtime/cell.h"
#include "runtime/stack.h"
#include "runtime/throw.h"

namespace zel::interpreter {

inline constexpr i32 kNoRefinements[] = {-1, -1, -1, -1, -1, -1, -1, -1,
                                         -1, -1, -1, -1, -1, -1, -1, -1};

// The cells of `code` from `pos` on, before `end` and the live tail, are `count` literal blocks,
// the last not followed by an operator that would take it as its left operand: answers the first
// of them (a temporary address), else null.
inline const Cell* literal_blocks(const Cell* code, i32 pos, i32 end, i32 count) {
  end = std::min(end, tail_index(code));
  if (pos + count > end) return nullptr;
  const Cell* const blocks = cell_at(code, pos);
  for (i32 i = 0; i < count; ++i) {
    if (type_of(&blocks[i]) != TYPE_BLOCK) return nullptr;
  }
  // only the cell after the last block can be an operator: the ones between are blocks
  if (pos + count < end && infix_op(code, pos + count) != nullptr) return nullptr;
  return blocks;
}

// A break, continue, return or exit that had to cross C++ code as a throw (a callback) becomes
// a pending exit again here.
template <class Body>
void run_catching_exits(Body&& body) {
  try {
    body();
  } catch (const runtime::Throw& t) {
    if (t.code < stack::kExit || t.code > stack::kBreak) throw;
    stack::set_pending(t.code);
  }
}

}  // namespace zel::interpreter
