// A fresh heap for collector tests, and helpers to build and check values in it.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime/collector.h"
#include "runtime/cycle_stack.h"
#include "runtime/externals.h"
#include "runtime/memory.h"
#include "runtime/references.h"
#include "runtime/roots.h"
#include "runtime/series.h"
#include "startup/runtime_init.h"

namespace zel::test {

// Each test starts from an empty memory manager (earlier tests' frames are simply abandoned)
// with the collector switched off; tests switch it on or run cycles themselves.
class Heap : public ::testing::Test {
 protected:
  void SetUp() override { runtime::init_memory(); }
  void TearDown() override { collector::state.active = false; }
};

inline Cell make_string(const std::string& text) {
  const addr_t node = memory::alloc_bytes(static_cast<i32>(text.size()));
  SeriesBuffer* s = memory::series_of(node);
  std::memcpy(arena::at(s->offset), text.data(), text.size());
  s->tail = s->offset + static_cast<u32>(text.size());
  return Cell{TYPE_STRING, 0, node, 0};
}

inline std::string text_of(const Cell& string) {
  const SeriesBuffer* s = memory::series_of(string.data2);
  return std::string(reinterpret_cast<const char*>(arena::at(s->offset)), s->tail - s->offset);
}

inline Cell make_block(i32 room) { return Cell{TYPE_BLOCK, 0, memory::alloc_cells(room), 0}; }

// Appends a copy of `value` to the block; both stay rooted across the allocation.
inline void append(Cell& block, Cell value) {
  const CellRoot keep_block(block);
  const CellRoot keep_value(value);
  *series::alloc_tail_cell(memory::buffer_of(block.data2)) = value;
}

inline i32 length_of(const Cell& block) {
  const SeriesBuffer* s = memory::series_of(block.data2);
  return static_cast<i32>((s->tail - s->offset) / sizeof(Cell));
}

inline Cell& at(const Cell& block, i32 i) {
  return arena::as<Cell>(memory::series_of(block.data2)->offset)[i];
}

inline bool marked(u32 node) { return collector::marked_q(node); }

// Whether a node is consistent: it points at an in-use buffer that names it back, whose used
// region lies inside its data area, and which lies in a live series frame or big frame.
inline ::testing::AssertionResult node_ok(u32 node) {
  const addr_t b = memory::buffer_of(node);
  const SeriesBuffer* s = memory::buffer(b);
  if (s->node != node) return ::testing::AssertionFailure() << "buffer names another node";
  if (!(s->flags & series_flag::in_use)) return ::testing::AssertionFailure() << "not in use";
  if (collector::marked_q(node)) {
    return ::testing::AssertionFailure() << "mark left set";
  }
  if (s->offset < memory::data_start(b) || s->tail > memory::data_end(b) || s->tail < s->offset) {
    return ::testing::AssertionFailure() << "used region outside the data area";
  }
  for (addr_t f = memory::record.series_frame_head; f; f = memory::series_frame(f)->next) {
    if (b >= memory::first_buffer(f) && b < memory::series_frame(f)->heap) {
      return ::testing::AssertionSuccess();
    }
  }
  for (addr_t f = memory::record.big_frame_head; f; f = arena::as<BigFrame>(f)->next) {
    if (b == f + memory::kFrameHeaderBytes) return ::testing::AssertionSuccess();
  }
  if (s->flags & series_flag::fixed) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "buffer outside every live frame";
}

// Whether a node went back to its frame's free list: its slot holds 0 or another node.
inline bool node_free(u32 node) {
  const u32 content = arena::word(node);
  if (content == 0) return true;
  for (addr_t f = memory::record.node_frame_head; f; f = memory::node_frame(f)->next) {
    const addr_t first = memory::first_node(f);
    if (content >= first && content < first + 4 * memory::node_frame(f)->count) return true;
  }
  return false;
}

inline int series_frame_count() {
  int n = 0;
  for (addr_t f = memory::record.series_frame_head; f; f = memory::series_frame(f)->next) ++n;
  return n;
}

inline int node_frame_count() {
  int n = 0;
  for (addr_t f = memory::record.node_frame_head; f; f = memory::node_frame(f)->next) ++n;
  return n;
}

}  // namespace zel::test
