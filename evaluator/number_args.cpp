// Number arguments of the numeric natives.
#include "evaluator/number_args.h"

#include <cmath>
#include <cstring>

#include "runtime/fire.h"
#include "runtime/stack.h"

namespace zel::natives::numbers {

// The double's low word is in data2 and its high word in data3; memcpy reinterprets the bits
// without breaking aliasing rules. set_float writes the same layout and zeroes data1.
double float_of(const Cell* c) {
  const u64 bits = (static_cast<u64>(c->data3) << 32) | c->data2;
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

void set_float(Cell* c, double v) {
  u64 bits;
  std::memcpy(&bits, &v, sizeof bits);
  *c = Cell{TYPE_FLOAT, 0, static_cast<u32>(bits), static_cast<u32>(bits >> 32)};
}

// The range test is negated, so NaN fails both comparisons and raises. -2147483648.9 passes and
// truncates to -2147483648.
i32 get_int_arg(const Cell* c) {
  if (type_of(c) == TYPE_INTEGER) return static_cast<i32>(c->data2);
  const double v = float_of(c);
  if (!(v > -2147483649.0 && v < 2147483648.0)) {
    const Cell type{TYPE_DATATYPE, TYPE_INTEGER, 0, 0};
    fire(ErrorCategory::script, script_error::type_limit, &type);
  }
  return static_cast<i32>(std::trunc(v));
}

double get_float_arg(const Cell* c) {
  if (type_of(c) == TYPE_INTEGER) return static_cast<double>(static_cast<i32>(c->data2));
  return float_of(c);
}

// The first argument is converted in place: an integer 3 becomes the float! 3.0.
Cell* to_float_result() {
  Cell* a = stack::arguments();
  set_float(a, get_float_arg(a));
  return a;
}

}  // namespace zel::natives::numbers
