/*
 * Tests the hashtables that index the cells of a data series by their position, for the hash, map
 * and words kinds. Tests append cells to a table's data series with the fixture helpers, then call
 * put. A result of get is read as an index by subtracting the data start; in a map the key sits at
 * an even index with its value right after it. Random sequences are checked against std::vector
 * and std::unordered_map models, some with the collector running at every allocation. The
 * evacuation tests check that tables keyed by blocks rehash after their nodes move, tracked
 * through the record's stamp.
 */
#include "runtime/hashtable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <unordered_map>
#include <vector>

#include "hashing_fixture.h"
#include "runtime/error_ids.h"
#include "runtime/fire.h"
#include "runtime/roots.h"
#include "runtime/value_hash.h"

namespace zel {
namespace {

using namespace testing_hash;
namespace ht = low_hashtable;

// A table held the way values hold one: in a hash! cell (data node, table node) that a root
// guard keeps alive and current across collections.
struct HeldTable {
  // `value` is declared before `root`, so the root is built on an initialised cell.
  Cell value{};
  CellRoot root{value};
  explicit HeldTable(i32 kind, i32 n = 0) {
    // The table is made only once the root exists, then written into the guarded cell with its
    // data node in data2 and table node in data3.
    const addr_t t = ht::init(n, nullptr, kind, 0);
    value = Cell{TYPE_HASH, 0, rec(t)->data, t};
  }
  addr_t t() const { return value.data3; }
};

// A map! table made by init_map for a few keys is the record's first fields, without buckets,
// until the put of the ninth pair lays them out; through a collection and across that put every
// key is found as before, a removed one too, and the live count stays.
TEST_F(Hashing, ASmallMapTableTakesBucketsAtItsNinthPair) {
  Cell value{TYPE_HASH, 0, memory::alloc_cells(2), 0};
  CellRoot root(value);
  // init_map for one pair gives only the record's first fields, kSmallMapRecordBytes long, with no
  // buckets.
  value.data3 = ht::init_map(1, &value);
  EXPECT_EQ(rec(value.data3)->buckets, 0);
  EXPECT_EQ(memory::series_of(value.data3)->size, kSmallMapRecordBytes);
  const auto find = [&](i32 key) {
    Cell k = integer(key);
    // With both flags false this is the first match from head 0, under strict equality.
    const Cell* found = ht::get(value.data3, &k, 0, 1, compare_op::strict_equal, false, false);
    return found == nullptr ? -1 : static_cast<i32>(found - data(value.data3));
  };
  // Key 100+i goes at index 2i with value i after it. Key 103 is deleted at once, and a collection
  // runs while the table is still bucketless. Nine puts minus one delete leave size 8, yet
  // find(103) still answers 6, because a deleted map pair keeps its key findable.
  for (i32 i = 0; i < 9; ++i) {
    EXPECT_EQ(rec(value.data3)->buckets, 0) << i;
    const i32 at = append(value.data3, integer(100 + i));
    append(value.data3, integer(i));
    ht::put(value.data3, data(value.data3) + at);
    if (i == 3) {
      ht::delete_(value.data3, data(value.data3) + at);
      collector::do_cycle();
    }
  }
  EXPECT_GE(rec(value.data3)->buckets, 16);
  EXPECT_EQ(rec(value.data3)->size, 8);
  for (i32 i = 0; i < 9; ++i) EXPECT_EQ(find(100 + i), 2 * i) << i;
  EXPECT_EQ(find(99), -1);
}

TEST_F(Hashing, SizingOfNewTables) {
  struct Case {
    i32 n, kind, buckets, bound;
  };
  // Bucket counts are powers of two and upper_bound stays below them. An empty hash table still
  // gets 8 buckets, and 4000 words get twice the buckets of 4000 map keys.
  const Case cases[] = {{0, hashtable_kind::hash, 8, 6},
                        {3, hashtable_kind::map, 4, 3},
                        {4, hashtable_kind::map, 8, 6},
                        {100, hashtable_kind::map, 256, 197},
                        {4000, hashtable_kind::words, 16384, 12615},
                        {4000, hashtable_kind::map, 8192, 6307}};
  for (const auto& c : cases) {
    const HashtableRecord* r = rec(ht::init(c.n, nullptr, c.kind, 0));
    EXPECT_EQ(r->buckets, c.buckets) << c.n;
    EXPECT_EQ(r->upper_bound, c.bound) << c.n;
    EXPECT_EQ(r->size, 0);
    EXPECT_EQ(r->kind, c.kind);
  }
}

// A table too big for one buffer (2^30 buckets) is out of memory; its size must not wrap into a
// small buffer that the buckets would then overrun.
TEST_F(Hashing, ATableBeyondTheLargestBufferIsOutOfMemory) {
  try {
    ht::init(800000000, nullptr, hashtable_kind::map, 0);
    ADD_FAILURE() << "no error for 2^30 buckets";
  } catch (const FiredError& e) {
    EXPECT_EQ(e.id, internal_error::no_memory);
  }
}

// The hash! of a block whose cells are appended, inserted and removed at random positions, and
// searched from random heads, against the same block kept as a vector.
void hash_block_against_model(unsigned seed) {
  HeldTable held(hashtable_kind::hash);
  std::vector<i32> model;
  std::mt19937 rng(seed);
  auto pick = [&](i32 n) { return static_cast<i32>(rng() % static_cast<u32>(n)); };
  // On an empty block a step always appends. Otherwise, out of 100, 35 append, 15 insert, 20
  // remove, 2 rebuild and the rest search. After each step the size must match the model and
  // occupied must stay below buckets.
  for (int op = 0; op < 4000; ++op) {
    const i32 n = static_cast<i32>(model.size());
    const i32 what = pick(100);
    const i32 key = pick(60);
    if (what < 35 || n == 0) {
      append(held.t(), integer(key));
      ht::put(held.t(), data(held.t()) + n);
      model.push_back(key);
    } else if (what < 50) {
      // Insertion: the block grows by one cell and the tail is shifted up. move_indexes then adds
      // 1 to the stored positions of the n-p shifted cells before the new cell at p is put; 0
      // means the positions were moved one by one.
      const i32 p = pick(n + 1);
      series::alloc_tail_cell(memory::buffer_of(rec(held.t())->data));
      std::memmove(data(held.t()) + p + 1, data(held.t()) + p, sizeof(Cell) * static_cast<size_t>(n - p));
      ASSERT_EQ(ht::move_indexes(held.t(), 1, p, n - p, true), 0);
      data(held.t())[p] = integer(key);
      ht::put(held.t(), data(held.t()) + p);
      model.insert(model.begin() + p, key);
    } else if (what < 70) {
      const i32 p = pick(n);
      // Removal: the positions of the cells after p drop by 1 before the data moves. The size
      // check after the step expects the removed cell's entry to be gone as well.
      ASSERT_EQ(ht::move_indexes(held.t(), -1, p + 1, n - p - 1, true), 0);
      std::memmove(data(held.t()) + p, data(held.t()) + p + 1, sizeof(Cell) * static_cast<size_t>(n - p - 1));
      // Dropping one cell's bytes from the tail shortens the block after the shift.
      memory::series_of(rec(held.t())->data)->tail -= sizeof(Cell);
      model.erase(model.begin() + p);
    } else if (what < 72) {
      ht::rebuild(held.t(), n);
    } else {
      // head may equal n. Mode 0 expects the first match at or after head, mode 1 the last at or
      // after head, and mode 2 the last before head; get's two flags select modes 1 and 2.
      const i32 head = pick(n + 1);
      const i32 mode = pick(3);
      i32 expected = -1;
      for (i32 l = 0; l < n; ++l) {
        if (model[static_cast<size_t>(l)] != key) continue;
        if (mode == 0 && l >= head && expected < 0) expected = l;
        if (mode == 1 && l >= head) expected = l;
        if (mode == 2 && l < head) expected = l;
      }
      Cell k = integer(key);
      const Cell* found = ht::get(held.t(), &k, head, 1, compare_op::equal, mode == 1, mode == 2);
      const i32 got = found ? static_cast<i32>(found - data(held.t())) : -1;
      ASSERT_EQ(got, expected) << "op " << op << " key " << key << " head " << head << " mode " << mode;
    }
    ASSERT_EQ(rec(held.t())->size, static_cast<i32>(model.size())) << "op " << op;
    ASSERT_LT(rec(held.t())->occupied, rec(held.t())->buckets);
  }
}

TEST_F(Hashing, HashBlockAgreesWithAVectorOnRandomOperations) {
  for (unsigned seed : {1u, 2u, 3u}) hash_block_against_model(seed);
}

// Stress collects at every allocation. More than 100 cycles shows that collections really ran
// between the operations.
TEST_F(Hashing, HashBlockAgreesWithAVectorUnderCollectionAtEveryAllocation) {
  collector::state.active = true;
  collector::state.stress = true;
  hash_block_against_model(7);
  EXPECT_GT(collector::state.stats.cycles, 100u);
}

// A map! of integer keys (pairs in the data block) against std::unordered_map.
void map_against_model(unsigned seed) {
  HeldTable held(hashtable_kind::map);
  std::unordered_map<i32, i32> model;
  std::mt19937 rng(seed);
  auto find = [&](i32 key) -> Cell* {
    Cell k = integer(key);
    return ht::get(held.t(), &k, 0, 1, compare_op::strict_equal, false, false);
  };
  // A pair is live when its key is found and its value header is non-zero, because a deleted
  // pair's key stays findable.
  for (int op = 0; op < 6000; ++op) {
    const i32 key = static_cast<i32>(rng() % 3000);
    const u32 what = rng() % 100;
    Cell* found = find(key);
    const bool live = found && found[1].header != 0;
    ASSERT_EQ(live, model.count(key) == 1) << "op " << op << " key " << key;
    if (live) {
      ASSERT_EQ(static_cast<i32>(found[1].data2), model[key]);
    }
    if (what < 55) {
      const i32 value = static_cast<i32>(rng());
      // A found key, deleted or not, takes the new value in place without a put, and this makes a
      // deleted pair live again.
      if (found) {
        found[1] = integer(value);
      } else {
        const i32 at = append(held.t(), integer(key));
        append(held.t(), integer(value));
        ht::put(held.t(), data(held.t()) + at);
      }
      model[key] = value;
    } else if (what < 85 && live) {
      ht::delete_(held.t(), found);
      model.erase(key);
    } else if (what == 99) {
      // About one step in a hundred resizes, asking for one bucket fewer than now; lookups must
      // still agree afterwards.
      ht::resize(held.t(), rec(held.t())->buckets - 1);
    }
    ASSERT_LT(rec(held.t())->occupied, rec(held.t())->buckets);
  }
  // A final pass over every key catches entries lost without being looked up during the run.
  for (i32 key = 0; key < 3000; ++key) {
    const Cell* found = find(key);
    ASSERT_EQ(found && found[1].header != 0, model.count(key) == 1) << key;
  }
}

TEST_F(Hashing, MapAgreesWithUnorderedMapOnRandomOperations) { map_against_model(11); }

TEST_F(Hashing, MapAgreesWithUnorderedMapUnderCollectionAtEveryAllocation) {
  collector::state.active = true;
  collector::state.stress = true;
  map_against_model(12);
  // Each growth of the data block or of the table's one buffer collects.
  EXPECT_GT(collector::state.stats.cycles, 15u);
}

// "abc" and "ABC" are equal under the case-insensitive compare, so the three keys take only two
// buckets. A search from head 1 skips index 0 and finds 2, and strict equality finds only the
// exact "ABC".
TEST_F(Hashing, EqualHashKeysShareOneBucketThroughAChain) {
  HeldTable held(hashtable_kind::hash);
  append(held.t(), latin1("abc"));
  append(held.t(), latin1("x"));
  append(held.t(), latin1("ABC"));
  for (i32 i = 0; i < 3; ++i) ht::put(held.t(), data(held.t()) + i);
  EXPECT_EQ(rec(held.t())->size, 3);
  EXPECT_EQ(rec(held.t())->occupied, 2);
  Cell key = latin1("Abc");
  auto find_from = [&](i32 head) {
    const Cell* c = ht::get(held.t(), &key, head, 1, compare_op::equal, false, false);
    return c ? static_cast<i32>(c - data(held.t())) : -1;
  };
  EXPECT_EQ(find_from(0), 0);
  EXPECT_EQ(find_from(1), 2);
  EXPECT_EQ(find_from(3), -1);
  Cell exact = latin1("ABC");
  EXPECT_EQ(ht::get(held.t(), &exact, 0, 1, compare_op::strict_equal, false, false), data(held.t()) + 2);
  // Removing one of the two keeps the bucket; removing the other frees it.
  ht::delete_(held.t(), data(held.t()));
  EXPECT_EQ(find_from(0), 2);
  EXPECT_EQ(rec(held.t())->occupied, 2);
  ht::delete_(held.t(), data(held.t()) + 2);
  EXPECT_EQ(find_from(0), -1);
  EXPECT_EQ(rec(held.t())->size, 1);
  // The bucket is deleted, not empty: it still counts as occupied until a rehash.
  EXPECT_EQ(rec(held.t())->occupied, 2);
}

// A word key matches across word types because the symbols match, and the lookup leaves the probe
// cell as TYPE_WORD. Strings hash alike across case, yet strict equality still tells "S" from "s".
TEST_F(Hashing, MapWordKeysMatchAcrossWordTypesButNotStringCase) {
  HeldTable held(hashtable_kind::map);
  append(held.t(), word("a", TYPE_SET_WORD));
  append(held.t(), integer(1));
  append(held.t(), latin1("s"));
  append(held.t(), integer(2));
  ht::put(held.t(), data(held.t()));
  ht::put(held.t(), data(held.t()) + 2);
  Cell plain = word("a");
  EXPECT_EQ(ht::get(held.t(), &plain, 0, 1, compare_op::strict_equal, false, false), data(held.t()));
  EXPECT_EQ(type_of(&plain), TYPE_WORD);
  Cell upper = latin1("S");
  Cell lower = latin1("s");
  EXPECT_EQ(hash::hash_value(&upper, false), hash::hash_value(&lower, false));
  EXPECT_EQ(ht::get(held.t(), &upper, 0, 1, compare_op::strict_equal, false, false), nullptr);
  EXPECT_EQ(ht::get(held.t(), &lower, 0, 1, compare_op::strict_equal, false, false), data(held.t()) + 2);
}

TEST_F(Hashing, MapFromABlockKeepsTheLaterValueOfADuplicateKey) {
  const addr_t block = memory::alloc_cells(6);
  Cell value{TYPE_BLOCK, 0, block, 0};
  CellRoot keep(value);
  const Cell pairs[] = {word("k"), integer(1), word("j"), integer(2), word("K", TYPE_SET_WORD), integer(3)};
  for (const Cell& c : pairs) *series::alloc_tail_cell(memory::buffer_of(block)) = c;
  // Under strict comparison k and K are different symbols, so all three pairs stay indexed.
  const addr_t t = ht::init(3, &value, hashtable_kind::map, 0);
  EXPECT_EQ(count(t), 6);  // k and K are different keys under strict comparison
  const addr_t t2 = [&] {
    const addr_t b2 = memory::alloc_cells(6);
    const Cell again[] = {word("k"), integer(1), word("j"), integer(2), word("k", TYPE_GET_WORD), integer(3)};
    for (const Cell& c : again) *series::alloc_tail_cell(memory::buffer_of(b2)) = c;
    const Cell v2{TYPE_BLOCK, 0, b2, 0};
    return ht::init(3, &v2, hashtable_kind::map, 0);
  }();
  // In this block the get-word k repeats the key k. Its later value 3 replaces the first, the
  // duplicate pair is dropped to leave 4 cells, and the kept key is normalised to a set-word.
  EXPECT_EQ(count(t2), 4);
  EXPECT_EQ(type_of(data(t2)), TYPE_SET_WORD);  // normalised
  EXPECT_EQ(data(t2)[1].data2, 3u);
  EXPECT_EQ(rec(t2)->size, 2);
}

TEST_F(Hashing, BlockKeysAreFoundOnlyAtTheSamePosition) {
  HeldTable held(hashtable_kind::hash);
  const addr_t series_node = memory::alloc_cells(4);
  append(held.t(), Cell{TYPE_BLOCK, 0, series_node, 0});
  ht::put(held.t(), data(held.t()));
  // Putting a block key sets the record's stamp, which the evacuation tests compare with the
  // collector's count of node moves.
  EXPECT_NE(rec(held.t())->stamp, 0u);
  Cell same{TYPE_BLOCK, 0, series_node, 0};
  Cell other_position{TYPE_BLOCK, 1, series_node, 0};
  Cell other_series{TYPE_BLOCK, 0, memory::alloc_cells(4), 0};
  // A block key matches only the same node at the same index.
  EXPECT_EQ(ht::get(held.t(), &same, 0, 1, compare_op::equal, false, false), data(held.t()));
  EXPECT_EQ(ht::get(held.t(), &other_position, 0, 1, compare_op::equal, false, false), nullptr);
  EXPECT_EQ(ht::get(held.t(), &other_series, 0, 1, compare_op::equal, false, false), nullptr);
}

// Block keys hash by their node: after the collector moved the nodes, the hash! rehashes
// before its next lookup and finds every block at its new node.
TEST_F(Hashing, HashOfBlockKeysIsRebuiltAfterEvacuation) {
  Cell filler{};
  CellRoot keep_filler(filler);
  prepare_evacuation(filler);
  HeldTable held(hashtable_kind::hash);
  // Thirty block keys on nodes from the frame that the collector will evacuate.
  for (int i = 0; i < 30; ++i) put_new(held.t(), Cell{TYPE_BLOCK, 0, memory::alloc_cells(1), 0});
  const u32 old_node = data(held.t())->data2;
  ASSERT_TRUE(evacuate());
  EXPECT_NE(data(held.t())->data2, old_node);
  for (i32 i = 0; i < 30; ++i) {
    Cell key = data(held.t())[i];
    ASSERT_EQ(ht::get(held.t(), &key, 0, 1, compare_op::equal, false, false), data(held.t()) + i) << i;
  }
  // After the rehash the stamp is the node-move count plus one, so this lookup left the table
  // current.
  EXPECT_EQ(rec(held.t())->stamp, collector::state.stats.nodes_cycles + 1);
  EXPECT_EQ(rec(held.t())->size, 30);
}

// Indexing a map! block whose table is due for a rehash (its block keys' nodes moved): the
// rehash indexes every pair once, and no pair is taken for a duplicate of itself.
TEST_F(Hashing, IndexingAMapDueForARehashKeepsEveryPair) {
  HeldTable held(hashtable_kind::map);
  const Cell keys[] = {Cell{TYPE_BLOCK, 0, memory::alloc_cells(1), 0}, integer(5),
                       Cell{TYPE_BLOCK, 0, memory::alloc_cells(1), 0}, integer(5)};
  for (i32 i = 0; i < 4; ++i) {
    append(held.t(), keys[i]);
    append(held.t(), integer(100 + i));
  }
  // A stamp other than nodes_cycles + 1 makes the table due for a rehash before it is used.
  rec(held.t())->stamp = collector::state.stats.nodes_cycles + 2;  // stale
  // Trace: the keys are block, 5, block, 5 with values 100 to 103. The second 5 at index 6 is a
  // duplicate, so its value 103 replaces 101 and its pair is removed, leaving 6 cells and size 3.
  ht::put_all(held.t(), 0, 2);
  ASSERT_EQ(count(held.t()), 6);
  EXPECT_EQ(rec(held.t())->size, 3);
  const i32 values[] = {100, 103, 102};  // the later 5 replaced the value of the first
  for (i32 i = 0; i < 3; ++i) {
    Cell key = keys[i];
    const Cell* found = ht::get(held.t(), &key, 0, 1, compare_op::strict_equal, false, false);
    ASSERT_EQ(found, data(held.t()) + 2 * i) << i;
    EXPECT_EQ(static_cast<i32>(found[1].data2), values[i]) << i;
  }
}

TEST_F(Hashing, CopiedHashTablesHaveChainsOfTheirOwn) {
  HeldTable source(hashtable_kind::hash);
  for (i32 v : {5, 5, 5, 6}) put_new(source.t(), integer(v));
  addr_t data_copy = memory::copy_series(memory::buffer_of(rec(source.t())->data));
  Cell copy_value{TYPE_HASH, 0, data_copy, ht::copy(source.t(), data_copy)};
  CellRoot keep(copy_value);
  const addr_t copy = copy_value.data3;
  // The copy has chains of its own. Deleting indexes 0 and 1 in it leaves the source still finding
  // its 5s at 0 and 1, and clearing the copy leaves the source's third 5 findable.
  ht::delete_(copy, data(copy));
  ht::delete_(copy, data(copy) + 1);
  Cell five = integer(5);
  EXPECT_EQ(ht::get(copy, &five, 0, 1, compare_op::equal, false, false), data(copy) + 2);
  EXPECT_EQ(ht::get(source.t(), &five, 0, 1, compare_op::equal, false, false), data(source.t()));
  EXPECT_EQ(ht::get(source.t(), &five, 1, 1, compare_op::equal, false, false), data(source.t()) + 1);
  ht::clear(copy);
  EXPECT_EQ(count(copy), 0);
  EXPECT_EQ(ht::get(copy, &five, 0, 1, compare_op::equal, false, false), nullptr);
  EXPECT_EQ(ht::get(source.t(), &five, 2, 1, compare_op::equal, false, false), data(source.t()) + 2);
}

TEST_F(Hashing, DeleteRangeOfEveryKeyResetsTheTable) {
  HeldTable held(hashtable_kind::hash);
  for (i32 v : {1, 2, 2, 3}) put_new(held.t(), integer(v));
  // Too many keys to move one by one: nothing is done and the caller rebuilds.
  EXPECT_EQ(ht::move_indexes(held.t(), 1, 0, 30001, true), 1);
  Cell three = integer(3);
  EXPECT_EQ(ht::get(held.t(), &three, 0, 1, compare_op::equal, false, false), data(held.t()) + 3);
  // Deleting from index 1 with a count past the end keeps only index 0. Deleting all four then
  // also zeroes occupied, unlike delete_, which leaves deleted buckets counted.
  ht::delete_range(held.t(), 1, 10);
  EXPECT_EQ(rec(held.t())->size, 1);
  ht::delete_range(held.t(), 0, 4);
  EXPECT_EQ(rec(held.t())->size, 0);
  EXPECT_EQ(rec(held.t())->occupied, 0);
  Cell one = integer(1);
  EXPECT_EQ(ht::get(held.t(), &one, 0, 1, compare_op::equal, false, false), nullptr);
}

TEST_F(Hashing, MoveUpdatesStoredPositions) {
  HeldTable held(hashtable_kind::hash);
  // Trace of the first case: moving 2 cells from 1 to 4 turns 10 11 12 13 14 15 11 into 10 13 14
  // 15 11 12 11. The data is rewritten in that order, move updates the stored positions, and the
  // first 11 must then be found at 4.
  std::vector<i32> model = {10, 11, 12, 13, 14, 15, 11};
  for (i32 v : model) put_new(held.t(), integer(v));
  struct Case { i32 to, from, count; } cases[] = {{4, 1, 2}, {0, 3, 3}, {2, 2, 1}, {1, 5, 2}};
  for (const auto& c : cases) {
    std::vector<i32> moved(model.begin() + c.from, model.begin() + c.from + c.count);
    model.erase(model.begin() + c.from, model.begin() + c.from + c.count);
    model.insert(model.begin() + c.to, moved.begin(), moved.end());
    for (size_t i = 0; i < model.size(); ++i) data(held.t())[i] = integer(model[i]);
    ht::move(held.t(), c.to, c.from, c.count);
    for (i32 v = 10; v <= 15; ++v) {
      Cell k = integer(v);
      const Cell* found = ht::get(held.t(), &k, 0, 1, compare_op::equal, false, false);
      const auto expected = std::find(model.begin(), model.end(), v) - model.begin();
      ASSERT_EQ(found - data(held.t()), expected) << v;
    }
  }
}

TEST_F(Hashing, GetNextWalksEveryKeyEqualRegardlessOfCase) {
  HeldTable held(hashtable_kind::map);
  // The four strings are distinct under strict comparison, so all four are indexed and size is 4.
  for (const char* s : {"key", "KEY", "other", "Key"}) {
    const i32 at = append(held.t(), latin1(s));
    append(held.t(), integer(at));
    ht::put(held.t(), data(held.t()) + at);
  }
  EXPECT_EQ(rec(held.t())->size, 4);
  Cell probe = latin1("kEy");
  i32 position = -1;
  i32 probes = 0;
  std::vector<i32> seen;
  // get_next starts at position -1 and answers each case-insensitively equal key once, in no fixed
  // order, so the indexes are sorted before the check.
  while (const Cell* c = ht::get_next(held.t(), &probe, &position, 0, &probes)) {
    seen.push_back(static_cast<i32>(c - data(held.t())));
  }
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<i32>{0, 2, 6}));
}

// A walk begun after the collector moved the nodes of block keys follows each key's new hash:
// the table is rehashed first, so every key is found.
TEST_F(Hashing, GetNextFindsEveryBlockKeyAfterEvacuation) {
  Cell filler{};
  CellRoot keep_filler(filler);
  prepare_evacuation(filler);
  HeldTable held(hashtable_kind::map);
  for (int i = 0; i < 30; ++i) {
    const Cell block{TYPE_BLOCK, 0, memory::alloc_cells(1), 0};
    const i32 at = append(held.t(), block);
    append(held.t(), integer(i));
    ht::put(held.t(), data(held.t()) + at);
  }
  const u32 old_node = data(held.t())->data2;
  ASSERT_TRUE(evacuate());
  ASSERT_NE(data(held.t())->data2, old_node);
  for (i32 i = 0; i < 30; ++i) {
    Cell key = data(held.t())[2 * i];
    i32 position = -1;
    i32 probes = 0;
    // Each key is found once under its moved node's new hash, and the walk then ends with null.
    const Cell* found = ht::get_next(held.t(), &key, &position, 0, &probes);
    ASSERT_EQ(found, data(held.t()) + 2 * i) << i;
    EXPECT_EQ(ht::get_next(held.t(), &key, &position, 0, &probes), nullptr) << i;
  }
  EXPECT_EQ(rec(held.t())->size, 30);
}

TEST_F(Hashing, WordTableOfAContextStartsAsACopyOfThePrototypes) {
  const addr_t proto = ht::init(4, nullptr, hashtable_kind::words, 0);
  const addr_t context = memory::alloc_cells(2);
  i32 out = 0;
  // alpha takes index 0 in the prototype table.
  ht::get_ctx_word(proto, symbol_table::make("alpha", 5), false, context, &out);
  const Cell proto_context{TYPE_CONTEXT, proto, 0, 0};
  // A context cell whose data1 is the prototype table, together with the last argument 2, makes
  // init copy that table into a new record and data series.
  const addr_t copy = ht::init(4, &proto_context, hashtable_kind::words, 2);
  EXPECT_NE(copy, proto);
  EXPECT_NE(rec(copy)->data, rec(proto)->data);
  ht::get_ctx_word(copy, symbol_table::make("beta", 4), false, context, &out);
  // beta follows alpha at index 1, in the copy only; the prototype still holds one word.
  EXPECT_EQ(out, 1);
  EXPECT_EQ(ht::get_ctx_word(copy, symbol_table::make("alpha", 5), false, 0, nullptr), 0);
  EXPECT_EQ(ht::get_ctx_word(proto, symbol_table::make("beta", 4), false, 0, nullptr), -1);
  EXPECT_EQ(count(proto), 1);
}

}  // namespace
}  // namespace zel
