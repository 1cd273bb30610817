// Component access shared by the point2D! and point3D! units: component i (0-2) is the float32
// in payload word i + 1.
#pragma once
#include <cstring>

#include "datatypes/float.h"
#include "datatypes/point_float.h"
#include "runtime/cell.h"

namespace zel::point {

inline int dims_of(u32 type) { return type == TYPE_POINT3D ? 3 : 2; }

inline u32* word_of(Cell* c, int i) { return &c->data1 + i; }
inline const u32* word_of(const Cell* c, int i) { return &c->data1 + i; }

inline float component(const Cell* c, int i) {
  float f;
  std::memcpy(&f, word_of(c, i), sizeof f);
  return f;
}

inline void set_component(Cell* c, int i, float f) { std::memcpy(word_of(c, i), &f, sizeof f); }

// Makes `c` a point of `type` with the components (the header flags stay).
inline Cell* make_at(Cell* c, u32 type, float x, float y, float z) {
  cell::set_type(c, type);
  set_component(c, 0, x);
  set_component(c, 1, y);
  c->data3 = 0;
  if (type == TYPE_POINT3D) set_component(c, 2, z);
  return c;
}

// The float32 of an integer! or a float64 cell.
inline float number_of(const Cell* c) {
  return type_of(c) == TYPE_INTEGER ? static_cast<float>(static_cast<i32>(c->data2))
                                    : static_cast<float>(float_::get(c));
}

// 0, 1 or 2 for the words x, y and z (letter case ignored, as symbol aliases are) within the
// dimensions, else -1.
int word_component(const Cell* word, int dims);

Cell* do_math(u32 type, int op);
i32 compare(u32 type, Cell* value1, Cell* value2, i32 op);
Cell* round(Cell* value, Cell* scale, const RoundModes& modes);

}  // namespace zel::point
