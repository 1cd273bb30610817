// The float operations that pairs, points, tuples and money need beyond float!'s own (float_::get,
// make_at, check_result, almost_equal32, round_to_unit): the coordinate text, random values and
// truncation to 32 bits.
#pragma once
#include "runtime/cell.h"

namespace zel::point_float {

bool number_q(const Cell* c);  // float! or percent!: a float64 operand of arithmetic

// A coordinate as text ("%.7g", no ".0", "0" below 2^-52, "1.#INF", "-1.#INF", "1.#NaN").
// The text lives in a static buffer until the next call.
const char* form_coordinate(double value);

// A random float64 between 0 and `limit`; `secure` draws from the kernel.
double random_value(double limit, bool secure);

// A float64 truncated toward zero into 32 bits: out-of-range values and NaN give -2147483648,
// the processor's value for an invalid conversion.
i32 truncate(double value);

}  // namespace zel::point_float
