// point2D! and point3D!: coordinates of two or three float32 components in payload words 1-3
// (x, y, z), the fractional companions of pair!. A point owns no series; actions change the cell
// in the result slot. The two types share one implementation over their dimension.
#pragma once
#include "runtime/cell.h"

namespace zel::point2D {

Cell* make_at(Cell* c, float x, float y);  // keeps the header flags
Cell* make_in(Cell* block, float x, float y);
Cell* push(float x, float y);
// float32 of an integer! or float! cell.
float get_float(const Cell* c);
// The math actions (op codes 0-4) on the point at the arguments base and the operand after it;
// also entered from pair!, integer! and float! arithmetic.
Cell* do_math(int op);
Cell* negate(Cell* value);
i32 compare(Cell* value1, Cell* value2, i32 op);
void init();

}  // namespace zel::point2D

namespace zel::point3D {

Cell* make_at(Cell* c, float x, float y, float z);
Cell* make_in(Cell* block, float x, float y, float z);
Cell* push(float x, float y, float z);
float get_float(const Cell* c);
Cell* do_math(int op);
Cell* negate(Cell* value);
i32 compare(Cell* value1, Cell* value2, i32 op);
void init();

}  // namespace zel::point3D

namespace zel::point {

// The integer n at arguments[1] divided by each component of the point at arguments[0], the
// remainders replacing the components: an integer! left operand's remainder by a point.
Cell* remainder_of_integer();

}  // namespace zel::point
