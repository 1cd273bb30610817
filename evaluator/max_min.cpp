// max and min over numbers and the composite scalars (pair!, point2D!, point3D!, tuple!),
// coordinate by coordinate, with the general rule of the comparison action for everything
// else: max answers the second value only when the first is lesser, min when the first is not
// lesser (on a tie max keeps value1 and min takes value2).
#include <bit>
#include <cmath>

#include "datatypes/actions.h"
#include "datatypes/tuple.h"
#include "evaluator/number_args.h"
#include "evaluator/value_natives.h"
#include "runtime/stack.h"

namespace zel::natives {

namespace {

using numbers::float_of;

bool number_q(u32 t) { return t == TYPE_INTEGER || t == TYPE_FLOAT || t == TYPE_PERCENT; }
bool nan_cell_q(const Cell* c) {
  return (type_of(c) == TYPE_FLOAT || type_of(c) == TYPE_PERCENT) && std::isnan(float_of(c));
}
bool composite_q(u32 t) {
  return t == TYPE_PAIR || t == TYPE_POINT2D || t == TYPE_POINT3D || t == TYPE_TUPLE;
}

float f32(u32 bits) { return std::bit_cast<float>(bits); }
u32 bits32(float f) { return std::bit_cast<u32>(f); }
u32* coordinates(Cell* c) { return &c->data1; }

// Whether b replaces a: the greater (max) or the lesser (min).
template <class T>
bool replaces(T a, T b, bool max) { return max ? a < b : a > b; }

void pair_with_integer(Cell* c, i32 n, bool max) {
  for (u32* v : {&c->data2, &c->data3}) {
    if (replaces(static_cast<i32>(*v), n, max)) *v = static_cast<u32>(n);
  }
}

// Point coordinates: b's coordinate replaces a's when a's is lesser/greater or b's is NaN.
void points(Cell* c, const float* other, int n, bool max) {
  for (int i = 0; i < n; ++i) {
    const float a = f32(coordinates(c)[i]);
    if (replaces(a, other[i], max) || std::isnan(other[i])) {
      coordinates(c)[i] = bits32(other[i]);
    }
  }
}

void pair_to_point(Cell* c) {
  const float x = static_cast<float>(static_cast<i32>(c->data2));
  const float y = static_cast<float>(static_cast<i32>(c->data3));
  *c = Cell{TYPE_POINT2D, bits32(x), bits32(y), 0};
}

float number_f32(const Cell* n) { return static_cast<float>(numbers::get_float_arg(n)); }

// The general rule; answers the cell that is the result.
Cell* general(Cell* first, Cell* second, bool max) {
  const bool lesser = actions::compare(first, second, actions::LESSER);
  return lesser == max ? second : first;
}

Cell* on_point(Cell* c, Cell* n, int count, bool max) {
  const u32 t = type_of(n);
  float other[3];
  if (t == TYPE_INTEGER || t == TYPE_FLOAT) {
    other[0] = other[1] = other[2] = number_f32(n);
  } else if (t == type_of(c)) {
    for (int i = 0; i < count; ++i) other[i] = f32(coordinates(n)[i]);
  } else if (t == TYPE_PAIR && count == 2) {
    other[0] = static_cast<float>(static_cast<i32>(n->data2));
    other[1] = static_cast<float>(static_cast<i32>(n->data3));
    for (int i = 0; i < 2; ++i) {
      if (replaces(f32(coordinates(c)[i]), other[i], max)) coordinates(c)[i] = bits32(other[i]);
    }
    return c;
  } else {
    return general(c, n, max);
  }
  points(c, other, count, max);
  return c;
}

Cell* on_tuple(Cell* c, Cell* n, bool max) {
  const u32 t = type_of(n);
  if (t == TYPE_TUPLE && tuple::length_of(n) == tuple::length_of(c)) {
    for (int i = 0; i < tuple::length_of(c); ++i) {
      if (replaces(tuple::byte_at(c, i), tuple::byte_at(n, i), max)) {
        tuple::set_byte(c, i, tuple::byte_at(n, i));
      }
    }
    return c;
  }
  if (t != TYPE_INTEGER && t != TYPE_FLOAT) return general(c, n, max);
  i32 v = numbers::get_int_arg(n);
  v = v < 0 ? 0 : (v > 255 ? 255 : v);
  for (int i = 0; i < tuple::length_of(c); ++i) {
    if (replaces(static_cast<i32>(tuple::byte_at(c, i)), v, max)) {
      tuple::set_byte(c, i, static_cast<u8>(v));
    }
  }
  return c;
}

}  // namespace

Cell* max_min_of(Cell* a, Cell* b, bool max);

namespace {

Cell* pair_engine(Cell* a, Cell* b, Cell* c, Cell* n, bool max) {
  const u32 t = type_of(n);
  if (t == TYPE_PAIR) {
    for (int i = 1; i <= 2; ++i) {
      const i32 x = static_cast<i32>(coordinates(c)[i]);
      const i32 y = static_cast<i32>(coordinates(n)[i]);
      if (replaces(x, y, max)) coordinates(c)[i] = static_cast<u32>(y);
    }
    return c;
  }
  if (t == TYPE_POINT2D) {
    pair_to_point(c);
    return on_point(c, n, 2, max);
  }
  if (t == TYPE_INTEGER) {
    pair_with_integer(c, static_cast<i32>(n->data2), max);
    return c;
  }
  if (t == TYPE_FLOAT) {
    const double f = float_of(n);
    if (!(f > -2147483649.0 && f < 2147483648.0)) {
      const u32 bits = bits32(static_cast<float>(f));
      *n = Cell{TYPE_POINT2D, bits, bits, 0};
      return max_min_of(a, b, max);
    }
    pair_with_integer(c, static_cast<i32>(std::trunc(f)), max);
    return c;
  }
  return general(c, n, max);
}

}  // namespace

// The engine of max and min on two argument cells; answers the cell holding the result.
Cell* max_min_of(Cell* a, Cell* b, bool max) {
  if (nan_cell_q(a) && number_q(type_of(b))) return a;
  if (nan_cell_q(b) && number_q(type_of(a))) return b;
  Cell* c = a;
  Cell* n = b;
  if ((type_of(a) == TYPE_INTEGER || type_of(a) == TYPE_FLOAT) && composite_q(type_of(b))) {
    c = b;
    n = a;
  }
  switch (type_of(c)) {
    case TYPE_PAIR: return pair_engine(a, b, c, n, max);
    case TYPE_POINT2D: return on_point(c, n, 2, max);
    case TYPE_POINT3D:
      if (type_of(n) == TYPE_PAIR || type_of(n) == TYPE_POINT2D) return general(c, n, max);
      return on_point(c, n, 3, max);
    case TYPE_TUPLE: return on_tuple(c, n, max);
    default: return general(c, n, max);
  }
}

void max_star(bool, const i32*) {
  Cell* const args = stack::arguments();
  const Cell r = *max_min_of(&args[0], &args[1], true);
  args[0] = r;
  stack::keep();
}

void min_star(bool, const i32*) {
  Cell* const args = stack::arguments();
  const Cell r = *max_min_of(&args[0], &args[1], false);
  args[0] = r;
  stack::keep();
}

}  // namespace zel::natives
