// Test fixture for the string conversions: a fresh memory manager and helpers that build string
// buffers and cells from code points and read them back.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "runtime/cell.h"
#include "runtime/code_units.h"
#include "runtime/collector.h"
#include "runtime/memory.h"
#include "startup/runtime_init.h"

namespace zel::testing_text {

using Bytes = std::vector<u8>;
using CodePoints = std::vector<u32>;

class StringText : public ::testing::Test {
 protected:
  void SetUp() override { runtime::init_memory(); }
};

// A buffer of the given unit holding cps, with room for `capacity` units (at least the cps).
inline addr_t make_buffer(const CodePoints& cps, u32 unit, i32 capacity = 0) {
  const i32 n = std::max(capacity, static_cast<i32>(cps.size()));
  const addr_t node = memory::alloc_codepoints(n, static_cast<i32>(unit));
  SeriesBuffer* s = memory::series_of(node);
  for (u32 cp : cps) {
    unicode::write_unit(arena::at(s->tail), unit, cp);
    s->tail += unit;
  }
  return node;
}

inline Cell make_string(const CodePoints& cps, u32 unit, i32 head = 0) {
  return Cell{TYPE_STRING, static_cast<u32>(head), make_buffer(cps, unit), 0};
}

inline u32 unit_of(addr_t node) { return memory::unit_of(memory::series_of(node)); }

inline CodePoints codepoints(addr_t node) {
  const SeriesBuffer* s = memory::series_of(node);
  const u32 unit = memory::unit_of(s);
  CodePoints out;
  for (addr_t a = s->offset; a < s->tail; a += unit)
    out.push_back(unicode::read_unit(arena::at(a), unit));
  return out;
}

}  // namespace zel::testing_text
