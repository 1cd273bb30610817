// Test fixture for the hashtables and the symbol table: a fresh memory manager, collector and
// symbol table, a fixed hash seed, and value services standing in for the datatypes' generic
// comparison and map! key normalisation (integers, strings and words only).
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "runtime/case_folding.h"
#include "runtime/collector.h"
#include "runtime/hashtable.h"
#include "runtime/memory.h"
#include "runtime/murmur.h"
#include "runtime/murmur_probe.h"
#include "runtime/series.h"
#include "runtime/symbols.h"
#include "startup/runtime_init.h"

namespace zel::testing_hash {

inline u32 unit_at(const Cell* s, u32 i, u32* length) {
  const SeriesBuffer* b = memory::series_of(s->data2);
  const u32 unit = memory::unit_of(b);
  *length = (b->tail - b->offset) / unit - s->data1;
  const addr_t a = b->offset + (s->data1 + i) * unit;
  return unit == 1 ? *arena::at(a) : unit == 2 ? *arena::as<u16>(a) : arena::word(a);
}

// Equality of integers, strings (case-insensitive unless strict) and words (by canonical
// symbol unless strict).
inline bool compare(const Cell* a, const Cell* b, i32 op) {
  const bool strict = op == compare_op::strict_equal;
  switch (type_of(a)) {
    case TYPE_INTEGER: return a->data2 == b->data2;
    case TYPE_STRING: {
      u32 la = 0, lb = 0;
      unit_at(a, 0, &la);
      unit_at(b, 0, &lb);
      if (la != lb) return false;
      for (u32 i = 0; i < la; ++i) {
        u32 unused;
        i32 x = static_cast<i32>(unit_at(a, i, &unused));
        i32 y = static_cast<i32>(unit_at(b, i, &unused));
        if (!strict) {
          x = case_::change(x, true);
          y = case_::change(y, true);
        }
        if (x != y) return false;
      }
      return true;
    }
    case TYPE_WORD: case TYPE_SET_WORD: case TYPE_LIT_WORD: case TYPE_GET_WORD:
      if (strict) return a->data2 == b->data2;
      return symbol_table::resolve(static_cast<i32>(a->data2)) ==
             symbol_table::resolve(static_cast<i32>(b->data2));
    default: return a->data1 == b->data1 && a->data2 == b->data2 && a->data3 == b->data3;
  }
}

inline void normalise(Cell* key) {
  if (type_of(key) >= TYPE_WORD && type_of(key) <= TYPE_GET_WORD) cell::set_type(key, TYPE_SET_WORD);
}

class Hashing : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime::init_memory();
    case_::init();
    hash::probe::set_seed(0x9747B28C);
    symbol_table::init();
    low_hashtable::set_compare(compare);
    low_hashtable::set_normalise_key(normalise);
  }
  void TearDown() override {
    collector::state.active = false;
    collector::state.stress = false;
  }
};

inline Cell integer(i32 v) { return Cell{TYPE_INTEGER, 0, static_cast<u32>(v), 0}; }

// A unit-1 (Latin-1) string value.
inline Cell latin1(const std::string& text) {
  const addr_t node = memory::alloc_codepoints(static_cast<i32>(text.size()), 1);
  SeriesBuffer* s = memory::series_of(node);
  for (char ch : text) *arena::at(s->tail++) = static_cast<u8>(ch);
  return Cell{TYPE_STRING, 0, node, 0};
}

inline Cell word(const std::string& name, u32 type = TYPE_WORD) {
  return Cell{type, 0, static_cast<u32>(symbol_table::make(name.data(), static_cast<i32>(name.size()))), 0};
}

inline HashtableRecord* rec(addr_t table) { return low_hashtable::record(table); }

inline Cell* data(addr_t table) { return arena::as<Cell>(memory::series_of(rec(table)->data)->offset); }

inline i32 count(addr_t table) {
  const SeriesBuffer* s = memory::series_of(rec(table)->data);
  return static_cast<i32>((s->tail - s->offset) / sizeof(Cell));
}

// Appends a cell to the table's data series; returns its index.
inline i32 append(addr_t table, const Cell& value) {
  Cell* c = series::alloc_tail_cell(memory::buffer_of(rec(table)->data));
  *c = value;
  return count(table) - 1;
}

// Appends a cell to the data series and indexes it.
inline void put_new(addr_t table, const Cell& value) {
  const i32 at = append(table, value);
  low_hashtable::put(table, data(table) + at);
}

// Prepares node-frame evacuation: the first node frame gets more than 5000 live nodes (held by
// `filler`, which the caller roots) so it stays and receives moved nodes, and two empty frames
// follow; nodes allocated afterwards come from the second frame, which the collector evacuates
// once its used count has stood still for six collections (see `evacuate`).
inline void prepare_evacuation(Cell& filler) {
  filler = Cell{TYPE_BLOCK, 0, memory::alloc_cells(5000), 0};
  for (int i = 0; i < 5000; ++i) {
    const addr_t node = memory::alloc_bytes(16);
    *series::alloc_tail_cell(memory::buffer_of(filler.data2)) = Cell{TYPE_BINARY, 0, node, 0};
  }
  const addr_t b = memory::new_node_frame(memory::kNodesPerFrame);
  memory::new_node_frame(memory::kNodesPerFrame);
  memory::record.current_node_frame = b;
}

// Collects until an evacuation moved nodes; answers whether one did.
inline bool evacuate() {
  for (int cycle = 0; cycle < 10 && collector::state.stats.nodes_cycles == 0; ++cycle) {
    collector::do_cycle();
  }
  return collector::state.stats.nodes_cycles == 1;
}

}  // namespace zel::testing_hash
