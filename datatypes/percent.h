// percent!: a float64 fraction written and read as a percentage (0.5 is 50%). A child of float!:
// it shares the float layout (type 38, the float64 in payload words 2-3, low word first), the
// arithmetic and the comparison, and has its own form and mold only.
#pragma once
#include "runtime/cell.h"

namespace zel::percent {

Cell* make_at(Cell* cell, double value);
Cell* make_at_raw(Cell* cell, u32 high, u32 low);
Cell* make_in(Cell* block, u32 high, u32 low);
Cell* push(double value);
Cell* push_raw(u32 high, u32 low);
Cell* box(double value);
double get(const Cell* cell);

i32 form(Cell* value, Cell* out, Cell* part, i32 budget);

void init();

}  // namespace zel::percent
