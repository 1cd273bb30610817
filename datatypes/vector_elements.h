// Reading and writing vector elements as 64-bit integers and doubles, and the vector cell's
// accessors, shared by the vector units.
#pragma once
#include <cstdint>
#include <cstring>

#include "runtime/cell.h"
#include "runtime/memory.h"

namespace zel::vector::detail {

inline bool float_type_q(u32 type) { return type == TYPE_FLOAT || type == TYPE_PERCENT; }
inline i32 width_of(const Cell* v) {
  return static_cast<i32>(memory::unit_of(memory::series_of(v->data2)));
}
inline addr_t first_of(const Cell* v) { return memory::series_of(v->data2)->offset; }
inline i32 count_of(const Cell* v) {
  const SeriesBuffer* s = memory::series_of(v->data2);
  return static_cast<i32>((s->tail - s->offset) / static_cast<u32>(width_of(v)));
}
// Clamps the head index to the tail (written back) and answers it.
inline i32 head_of(Cell* v) {
  const i32 n = count_of(v);
  if (static_cast<i32>(v->data1) > n) v->data1 = static_cast<u32>(n);
  return static_cast<i32>(v->data1) < 0 ? 0 : static_cast<i32>(v->data1);
}
inline addr_t element_at(const Cell* v, i32 i) {
  return first_of(v) + static_cast<u32>(i) * static_cast<u32>(width_of(v));
}

inline i64 read_int(addr_t at, i32 width) {
  const u8* p = arena::at(at);
  switch (width) {
    case 1:
      return static_cast<std::int8_t>(p[0]);
    case 2: {
      std::int16_t v;
      std::memcpy(&v, p, 2);
      return v;
    }
    default: {
      i32 v;
      std::memcpy(&v, p, 4);
      return v;
    }
  }
}
// An element of an integer or char vector as the number it stands for: integers are signed, char
// elements are code points and read unsigned.
inline i64 read_element(addr_t at, i32 width, u32 type) {
  const i64 v = read_int(at, width);
  return type == TYPE_CHAR && width < 4 ? v & ((i64{1} << (8 * width)) - 1) : v;
}
inline double read_float(addr_t at, i32 width) {
  const u8* p = arena::at(at);
  if (width == 4) {
    float f;
    std::memcpy(&f, p, 4);
    return f;
  }
  double d;
  std::memcpy(&d, p, 8);
  return d;
}
inline void write_int(addr_t at, i32 width, i64 value) {
  const u32 v = static_cast<u32>(value);
  std::memcpy(arena::at(at), &v, static_cast<size_t>(width));
}
inline void write_float(addr_t at, i32 width, double value) {
  if (width == 4) {
    const float f = static_cast<float>(value);
    std::memcpy(arena::at(at), &f, 4);
  } else {
    std::memcpy(arena::at(at), &value, 8);
  }
}

// The float64 of a float!, percent! or time! cell (payload 2 low word, 3 high word).
inline double float_of(const Cell* c) {
  const u64 bits = (static_cast<u64>(c->data3) << 32) | c->data2;
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}
inline Cell float_cell(u32 type, double d) {
  u64 bits;
  std::memcpy(&bits, &d, sizeof d);
  return Cell{type, 0, static_cast<u32>(bits), static_cast<u32>(bits >> 32)};
}

}  // namespace zel::vector::detail
