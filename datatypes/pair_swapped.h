// Arithmetic with a number on the left of a pair!, point2D!, point3D! or tuple!: the operands
// are swapped so that the coordinate type computes, as integer! and float! arithmetic hand such
// right operands over.
#pragma once

namespace zel::swapped {

// An integer! at the arguments base and a pair, point or tuple after it: divide (and, for
// tuples, subtract) raise script `not-related`; subtract adds the negated pair or point;
// remainder divides the integer by each lane; the other ops commute.
void integer_left(int op);
// A float! or percent! at the arguments base and a pair or point after it: subtract and divide
// raise script `not-related`; the other ops run on the swapped operands. (Tuples swap in their
// own arithmetic.)
void float_left(int op);

}  // namespace zel::swapped
