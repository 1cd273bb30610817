// Reading number arguments of the numeric natives: integers, floats (float!, percent! and time!
// keep a double in payload words 2-3) and the float result cell.
#pragma once
#include "runtime/cell.h"

namespace zel::natives::numbers {

double float_of(const Cell* c);
void set_float(Cell* c, double v);  // the cell becomes a float!
// An integer!, or a float! truncated toward zero; a float beyond 32 bits, NaN or an infinity
// raises `type-limit`.
i32 get_int_arg(const Cell* c);
// An integer! converted, else the cell's double.
double get_float_arg(const Cell* c);
// arguments[0] becomes a float! (a percent! keeps its fraction); answers it.
Cell* to_float_result();

}  // namespace zel::natives::numbers
