// The cycle stack: the series that the recursive walks over values (mold, form, copy, compare,
// ownership, Draw) are inside of, so that a value containing itself is cut instead of walked
// forever.
//
// Invariants: at most kCapacity - 1 entries (the push that would fill the last one empties the
// stack and raises internal `too-deep`); an entry is a series node, or an object's context
// node; the stack is empty between top-level operations.
#pragma once
#include "runtime/cell.h"

namespace zel::cycles {

inline constexpr int kCapacity = 1000;

void push(u32 node);
void pop();  // nothing when empty
void pop_n(int n);
void reset();
bool find_q(u32 node);
// When the value's series (its context for an object!) is on the stack: appends its
// placeholder ("[...]" and the like when molding, "..." when forming) to the string value
// `out`, charges its length to `*budget` and answers true. Else nothing is written.
bool detect_q(const Cell* value, Cell* out, i32* budget, bool mold);
// After node-frame evacuation: every entry becomes the node that now stands for it.
void forward_nodes();
int depth();

}  // namespace zel::cycles
