// The float! operations that pairs, points, tuples and money share with float!: the float64 of a
// cell, the one-operation float math, the coordinate text, the float32 near-equality, rounding
// and random values.
//
// Each function computes what float!'s function of the same name computes (the float64 lives in
// payload words 2-3 of float!, percent! and time! cells) and is the one place where these types
// reach float! behaviour: once float! is built they forward to it.
#pragma once
#include "runtime/cell.h"

namespace zel::point_float {

double get(const Cell* c);
Cell* make_at(Cell* c, double value);
bool number_q(const Cell* c);  // float! or percent!: a float64 operand of arithmetic

// a op b for the math op codes 0-4 (add, subtract, multiply, divide, remainder); IEEE results,
// no error for overflow or division by zero. Any other op raises script `cannot-use` with the
// current call's word and `float!`.
double check_result(double a, double b, int op);

// A coordinate as text ("%.7g", no ".0", "0" below 2^-52, "1.#INF", "-1.#INF", "1.#NaN").
// The text lives in a static buffer until the next call.
const char* form_coordinate(double value);

// Within 10 float32 units in the last place (NaN never); near the float32 limits, same sign and
// closer than 100000h units.
bool almost_equal32(float a, float b);

struct RoundFlags {
  bool even, down, half_down, floor, ceiling, half_ceiling;
};
// `value` rounded to a multiple of `unit` (> 0) by float!'s rounding; raises math `overflow`
// when the result has the largest finite magnitude.
double round(double value, double unit, RoundFlags flags);

// A random float64 between 0 and `limit`; `secure` draws from the kernel.
double random_value(double limit, bool secure);

// A float64 truncated toward zero into 32 bits: out-of-range values and NaN give -2147483648,
// the processor's value for an invalid conversion.
i32 truncate(double value);

}  // namespace zel::point_float
