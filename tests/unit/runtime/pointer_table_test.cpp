#include "runtime/pointer_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <unordered_map>
#include <vector>

#include "hashing_fixture.h"
#include "runtime/roots.h"

namespace zel {
namespace {

using namespace testing_hash;
namespace ht = low_hashtable;

// A pointer table held in a hash! cell kept by a root guard, as a value would hold it.
struct HeldPointers {
  Cell value{};
  CellRoot root{value};
  HeldPointers(i32 kind, i32 values, i32 n = 16) {
    const addr_t t = ht::init(n, nullptr, kind, values);
    value = Cell{TYPE_HASH, 0, rec(t)->data, t};
  }
  addr_t t() const { return value.data3; }
};

TEST_F(Hashing, PointerTableAgreesWithUnorderedMapOnRandomOperations) {
  HeldPointers held(hashtable_kind::pointers, 1);
  EXPECT_EQ(rec(held.t())->indexes, 32u);  // record bytes: key cell and one value cell
  std::unordered_map<u32, u32> model;
  std::mt19937 rng(5);
  for (int op = 0; op < 20000; ++op) {
    const u32 key = 16 * (1 + rng() % 4000);
    const u32 what = rng() % 10;
    if (what < 5) {
      Cell* v = ht::put_key(held.t(), key);
      EXPECT_EQ(v->header, static_cast<u32>(TYPE_UNSET));
      EXPECT_EQ(v[-1].data1, key);
      v->data2 = static_cast<u32>(op);
      model[key] = static_cast<u32>(op);
    } else if (what < 8) {
      const Cell* removed = ht::remove_key(held.t(), key);
      ASSERT_EQ(removed != nullptr, model.erase(key) == 1) << op;
      if (removed) {
        EXPECT_EQ(removed[-1].header, 0u);
      }
    } else {
      const Cell* v = ht::get_key(held.t(), key);
      ASSERT_EQ(v != nullptr, model.count(key) == 1) << op;
      if (v) {
        ASSERT_EQ(v->data2, model[key]) << op;
      }
    }
    ASSERT_EQ(rec(held.t())->size, static_cast<i32>(model.size()));
  }
  EXPECT_GE(rec(held.t())->buckets, 2048);
}

TEST_F(Hashing, PutKeyTwiceReturnsTheSameRecordWithItsValuesReset) {
  HeldPointers held(hashtable_kind::owners, 3);
  Cell* first = ht::put_key(held.t(), 0x1234);
  first[0] = integer(1);
  first[2] = integer(3);
  const i32 offset = static_cast<i32>(first - data(held.t()));
  Cell* again = ht::put_key(held.t(), 0x1234);
  EXPECT_EQ(again - data(held.t()), offset);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(again[i].header, static_cast<u32>(TYPE_UNSET));
  EXPECT_EQ(rec(held.t())->size, 1);
  // A removed key's record is reused by the next key landing on its bucket (itself again here).
  ht::remove_key(held.t(), 0x1234);
  EXPECT_EQ(ht::get_key(held.t(), 0x1234), nullptr);
  EXPECT_EQ(ht::put_key(held.t(), 0x1234) - data(held.t()), offset);
  EXPECT_EQ(count(held.t()), 4);
}

// The key series of a pointer table moved by node-frame evacuation: the table is marked, its
// keys forwarded, and the next lookup rehashes by the new node addresses.
TEST_F(Hashing, PointerTableFindsKeysByTheirNewNodesAfterEvacuation) {
  Cell filler{};
  CellRoot keep_filler(filler);
  prepare_evacuation(filler);
  // Frame B: the table and twenty keys.
  HeldPointers held(hashtable_kind::pointers, 1);
  Cell keys{TYPE_BLOCK, 0, memory::alloc_cells(20), 0};
  CellRoot keep_keys(keys);
  for (u32 i = 0; i < 20; ++i) {
    const addr_t node = memory::alloc_bytes(16);
    *series::alloc_tail_cell(memory::buffer_of(keys.data2)) = Cell{TYPE_BINARY, 0, node, 0};
    ht::put_key(held.t(), node)->data2 = i;
  }
  const u32 first_key = arena::as<Cell>(memory::series_of(keys.data2)->offset)->data2;
  ASSERT_TRUE(evacuate());
  const Cell* moved = arena::as<Cell>(memory::series_of(keys.data2)->offset);
  EXPECT_NE(moved[0].data2, first_key);
  for (u32 i = 0; i < 20; ++i) {
    const Cell* v = ht::get_key(held.t(), moved[i].data2);
    ASSERT_NE(v, nullptr) << i;
    EXPECT_EQ(v->data2, i);
  }
  EXPECT_EQ(rec(held.t())->stamp, collector::state.stats.nodes_cycles + 1);
}

// The node frame that holds a node.
addr_t frame_of(addr_t node) {
  for (addr_t f = memory::record.node_frame_head; f; f = memory::node_frame(f)->next) {
    const addr_t first = memory::first_node(f);
    if (node >= first && node < first + 4 * memory::node_frame(f)->count) return f;
  }
  return 0;
}

// A put whose growth of the record series lets the collector move every node of the frame
// holding the key: the record must hold the key's new node.
TEST_F(Hashing, PutKeyStoresTheNewNodeOfAKeyMovedByItsOwnGrowth) {
  Cell filler{};
  CellRoot keep_filler(filler);
  prepare_evacuation(filler);
  HeldPointers held(hashtable_kind::pointers, 1);
  Cell keys{TYPE_BLOCK, 0, memory::alloc_cells(64), 0};
  CellRoot keep_keys(keys);
  for (i32 i = 0; i < 64; ++i) {
    const addr_t node = memory::alloc_bytes(16);
    *series::alloc_tail_cell(memory::buffer_of(keys.data2)) = Cell{TYPE_BINARY, 0, node, 0};
  }
  auto key = [&](i32 i) { return arena::as<Cell>(memory::series_of(keys.data2)->offset)[i].data2; };
  auto room = [&] {
    const addr_t b = memory::buffer_of(rec(held.t())->data);
    return memory::data_end(b) - memory::buffer(b)->tail >= rec(held.t())->indexes;
  };
  i32 n = 0;
  for (; n < 63 && (n == 0 || room()); ++n) ht::put_key(held.t(), key(n))->data2 = static_cast<u32>(n);
  ASSERT_FALSE(room());
  // The keys' frame has stood still long enough: the next collection empties it.
  const addr_t frame = frame_of(key(0));
  while ((memory::node_frame(frame)->history & 63) != 63) collector::do_cycle();
  ASSERT_EQ(collector::state.stats.nodes_cycles, 0u);
  collector::state.active = true;
  collector::state.stress = true;
  ht::put_key(held.t(), key(n))->data2 = static_cast<u32>(n);
  collector::state.stress = false;
  ASSERT_EQ(collector::state.stats.nodes_cycles, 1u);
  for (i32 i = 0; i <= n; ++i) {
    const Cell* v = ht::get_key(held.t(), key(i));
    ASSERT_NE(v, nullptr) << i;
    EXPECT_EQ(v->data2, static_cast<u32>(i));
  }
}

// Keys that only the table holds survive its growth under collection at every allocation.
TEST_F(Hashing, PointerTableGrowthKeepsKeysOnlyTheTableHolds) {
  HeldPointers held(hashtable_kind::pointers, 1);
  i32 keys = 0;
  auto put_new_key = [&] {
    Cell key{TYPE_BINARY, 0, memory::alloc_bytes(16), 0};
    const CellRoot keep(key);
    const SeriesBuffer* s = memory::series_of(key.data2);
    memory::fill(s->offset, s->offset + 16, static_cast<u8>(keys));
    ht::put_key(held.t(), key.data2)->data2 = static_cast<u32>(keys++);
  };
  while (keys < 40) put_new_key();
  collector::state.active = true;
  collector::state.stress = true;
  const i32 buckets = rec(held.t())->buckets;
  while (rec(held.t())->buckets == buckets) put_new_key();
  collector::state.stress = false;
  for (int i = 0; i < 100; ++i) memory::alloc_bytes(64);  // garbage for the compaction
  collector::do_cycle();
  ASSERT_EQ(rec(held.t())->size, keys);
  std::vector<bool> seen(static_cast<size_t>(keys));
  for (i32 at = 0; at < count(held.t()); at += 2) {
    const Cell* record = data(held.t()) + at;
    if (record->header != TYPE_UNSET) continue;
    const addr_t key = record->data1;
    const i32 i = static_cast<i32>(record[1].data2);
    ASSERT_LT(i, keys);
    ASSERT_EQ(memory::series_of(key)->node, key) << i;
    EXPECT_EQ(*arena::at(memory::series_of(key)->offset + 15), static_cast<u8>(i)) << i;
    EXPECT_EQ(ht::get_key(held.t(), key), record + 1) << i;
    seen[static_cast<size_t>(i)] = true;
  }
  EXPECT_EQ(std::count(seen.begin(), seen.end(), true), keys);
}

// The owners table is a root of its own that holds its records weakly.
addr_t owners_under_test = 0;

TEST_F(Hashing, OwnersSweepDropsRecordsOfDeadSeriesAndDeadOwners) {
  owners_under_test = ht::init(16, nullptr, hashtable_kind::owners, 3);
  collector::set_root(collector::Root::owners_table, [] { ht::mark(&owners_under_test); });
  collector::set_owners_sweeper([] { ht::sweep_owners(owners_under_test); });
  Cell owner{TYPE_OBJECT, memory::alloc_cells(2), 0, 0};
  CellRoot keep_owner(owner);
  Cell live{TYPE_BINARY, 0, memory::alloc_bytes(16), 0};
  CellRoot keep_live(live);
  Cell orphan{TYPE_BINARY, 0, memory::alloc_bytes(16), 0};  // its owner dies
  CellRoot keep_orphan(orphan);
  const addr_t dead = memory::alloc_bytes(16);
  const Cell dead_owner{TYPE_OBJECT, memory::alloc_cells(2), 0, 0};
  auto record = [&](const Cell& value, const Cell& object) {
    Cell* v = ht::put_key(owners_under_test, value.data2);
    v[0] = value;
    v[1] = object;
  };
  memory::series_of(live.data2)->flags |= series_flag::owned;
  memory::series_of(orphan.data2)->flags |= series_flag::owned;
  record(live, owner);
  record(orphan, dead_owner);
  record(Cell{TYPE_BINARY, 0, dead, 0}, owner);
  for (int i = 0; i < 1000; ++i) memory::alloc_bytes(64);  // garbage to compact away
  collector::do_cycle();
  EXPECT_EQ(rec(owners_under_test)->size, 1);
  const Cell* kept = ht::get_key(owners_under_test, live.data2);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept[0].data2, live.data2);
  EXPECT_EQ(kept[1].data1, owner.data1);
  EXPECT_EQ(ht::get_key(owners_under_test, orphan.data2), nullptr);
  // The orphan outlives its owner and is no longer marked owned; the live record keeps its mark.
  EXPECT_EQ(memory::series_of(orphan.data2)->flags & series_flag::owned, 0u);
  EXPECT_NE(memory::series_of(live.data2)->flags & series_flag::owned, 0u);
  // The dropped records are free for new keys.
  ht::put_key(owners_under_test, orphan.data2);
  EXPECT_EQ(rec(owners_under_test)->size, 2);
  collector::set_owners_sweeper(nullptr);
  collector::set_root(collector::Root::owners_table, nullptr);
}

TEST(PointerMap, AgreesWithUnorderedMap) {
  PointerMap* map = pointer_map::make(20);
  EXPECT_EQ(map->buckets, 32);
  std::unordered_map<u32, u32> model;
  std::mt19937 rng(9);
  for (int op = 0; op < 50000; ++op) {
    const u32 key = 4 * (1 + rng() % 20000);
    if (rng() % 2) {
      pointer_map::put(map, key, static_cast<u32>(op));
      model[key] = static_cast<u32>(op);
    } else {
      const u32* v = pointer_map::get(map, key);
      ASSERT_EQ(v != nullptr, model.count(key) == 1);
      if (v) {
        ASSERT_EQ(*v, model[key]);
      }
    }
  }
  EXPECT_EQ(map->size, static_cast<i32>(model.size()));
  const i32 size = map->size;
  pointer_map::put(map, model.begin()->first, 7);
  EXPECT_EQ(map->size, size);
  EXPECT_EQ(*pointer_map::get(map, model.begin()->first), 7u);
  pointer_map::free(map);
}

}  // namespace
}  // namespace zel
