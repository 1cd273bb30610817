// pair!: a two-dimensional integer coordinate (x in payload word 2, y in word 3, signed 32-bit;
// word 1 unused). A pair owns no series; actions change the cell in the result slot. Arithmetic
// never wraps: a result that leaves the 32-bit range or needs fractions makes a point2D!.
#pragma once
#include "runtime/cell.h"

namespace zel::pair {

inline i32 x_of(const Cell* c) { return static_cast<i32>(c->data2); }
inline i32 y_of(const Cell* c) { return static_cast<i32>(c->data3); }

Cell* make_at(Cell* c, i32 x, i32 y);  // keeps the header flags
Cell* make_in(Cell* block, i32 x, i32 y);
Cell* push(i32 x, i32 y);
// The integer of an integer! cell, or the float! value truncated toward zero.
i32 get_int(const Cell* c);
// Turns the pair in argument cell `index` of the current call into a point2D! in place.
void to_point2D(i32 index);
// The math actions (op codes 0-7) on the pair at the arguments base and the operand after it;
// also entered from integer! and float! arithmetic after they swapped the operands.
Cell* do_math(int op);
Cell* negate(Cell* value);
// The integer n at arguments[1] divided by each coordinate of the pair at arguments[0], the
// remainders replacing the coordinates: an integer! left operand's remainder by a pair.
Cell* remainder_of_integer();
void init();

}  // namespace zel::pair
