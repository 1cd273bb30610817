// Copying a context's word table (kind 2 with a context! source) while the collector runs at
// every allocation and moves nodes: the copy must find every word at its index and the source
// must stay intact.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hashing_fixture.h"
#include "runtime/hashtable.h"
#include "runtime/roots.h"

namespace zel {
namespace {

using namespace testing_hash;
namespace ht = low_hashtable;

constexpr u32 kStackValues = 0x400000;  // context!: values on the stack, none to mark here

// A context node (context! cell, owner) whose word table holds `n` words w0 ... w(n-1).
addr_t context_with_words(i32 n, std::vector<i32>& symbols) {
  addr_t node = memory::alloc_cells(2);
  const NodeRoot keep(node);
  for (int i = 0; i < 2; ++i) *series::alloc_tail_cell(memory::buffer_of(node)) = Cell{TYPE_UNSET, 0, 0, 0};
  const addr_t table = ht::init(4, nullptr, hashtable_kind::words, 0);
  *arena::as<Cell>(memory::series_of(node)->offset) = Cell{TYPE_CONTEXT | kStackValues, table, 0, 0};
  for (i32 i = 0; i < n; ++i) {
    const std::string name = std::string("w").append(std::to_string(i));
    symbols.push_back(symbol_table::make(name.data(), static_cast<i32>(name.size())));
    i32 out = -1;
    const addr_t t = arena::as<Cell>(memory::series_of(node)->offset)->data1;
    ht::get_ctx_word(t, symbols.back(), false, node, &out);
    EXPECT_EQ(out, i);
  }
  return node;
}

Cell* context_cell(addr_t node) { return arena::as<Cell>(memory::series_of(node)->offset); }

// Every word is found at its own index, and the table holds nothing else.
void expect_words(addr_t table, const std::vector<i32>& symbols, addr_t context, const char* which) {
  ASSERT_EQ(count(table), static_cast<i32>(symbols.size())) << which;
  EXPECT_EQ(rec(table)->size, static_cast<i32>(symbols.size())) << which;
  for (i32 i = 0; i < static_cast<i32>(symbols.size()); ++i) {
    ASSERT_EQ(ht::get_ctx_word(table, symbols[static_cast<size_t>(i)], false, 0, nullptr), i) << which << " " << i;
    const Cell w = data(table)[i];
    ASSERT_EQ(type_of(&w), TYPE_WORD) << which << " " << i;
    EXPECT_EQ(w.data1, context) << which << " " << i;
    EXPECT_EQ(static_cast<i32>(w.data2), symbols[static_cast<size_t>(i)]) << which << " " << i;
    EXPECT_EQ(static_cast<i32>(w.data3), i) << which << " " << i;
  }
}

void copy_and_check(i32 words) {
  std::vector<i32> symbols;
  addr_t source = context_with_words(words, symbols);
  const NodeRoot keep_source(source);
  collector::state.active = true;
  collector::state.stress = true;
  const u32 cycles = collector::state.stats.cycles;
  Cell source_cell = *context_cell(source);
  const addr_t table = ht::init(4, &source_cell, hashtable_kind::words, 2);
  Cell held{TYPE_CONTEXT | kStackValues, table, 0, 0};
  const CellRoot keep_copy(held);
  // More collections, so that a table left half-marked would lose its buffers.
  for (int i = 0; i < 4; ++i) memory::alloc_bytes(64);
  collector::state.stress = false;
  EXPECT_GT(collector::state.stats.cycles, cycles);
  EXPECT_NE(held.data1, context_cell(source)->data1);
  EXPECT_NE(rec(held.data1)->data, rec(context_cell(source)->data1)->data);
  expect_words(held.data1, symbols, source, "copy");
  expect_words(context_cell(source)->data1, symbols, source, "source");
  // The two tables change independently.
  const i32 extra = symbol_table::make("extra", 5);
  i32 out = -1;
  ht::get_ctx_word(held.data1, extra, false, source, &out);
  EXPECT_EQ(out, words);
  EXPECT_EQ(ht::get_ctx_word(context_cell(source)->data1, extra, false, 0, nullptr), -1);
  EXPECT_EQ(count(context_cell(source)->data1), words);
}

TEST_F(Hashing, WordTableCopiesUnderCollectionAtEveryAllocation) {
  for (i32 words : {1, 40, 700}) copy_and_check(words);
}

// The same with node-frame evacuation: the source table's and its arrays' nodes move while the
// copy is made.
TEST_F(Hashing, WordTableCopiesWhileNodesMove) {
  Cell filler{};
  const CellRoot keep_filler(filler);
  prepare_evacuation(filler);
  std::vector<i32> symbols;
  addr_t source = context_with_words(300, symbols);
  const NodeRoot keep_source(source);
  collector::state.active = true;
  collector::state.stress = true;
  Cell source_cell = *context_cell(source);
  const addr_t table = ht::init(4, &source_cell, hashtable_kind::words, 2);
  Cell held{TYPE_CONTEXT | kStackValues, table, 0, 0};
  const CellRoot keep_copy(held);
  collector::state.stress = false;
  ASSERT_TRUE(evacuate());
  expect_words(held.data1, symbols, source, "copy");
  expect_words(context_cell(source)->data1, symbols, source, "source");
}

}  // namespace
}  // namespace zel
