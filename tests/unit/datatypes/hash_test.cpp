// hash!: making, molding, copying, and the index kept in step with insertions and removals,
// checked against a linear search.
#include "datatypes/hash.h"

#include <cstring>
#include <random>

#include "datatypes/action_entries.h"
#include "value_fixture.h"

namespace zel::test {
namespace {

class HashTest : public Values {
 protected:
  // Pushes the spec and the hash! datatype, lets make build the hash, then writes the result over
  // the spec slot and pops only the datatype, so the returned hash stays on the stack.
  static Cell* make(Cell spec) {
    Cell* s = stack::push(&spec);
    Cell* proto = stack::push(&hash_type);
    const Cell made = *actions::make(proto, s);
    *s = made;
    stack::pop(1);
    return s;
  }
  static Cell* ints(const std::vector<i32>& values) {
    Cell* b = block::push_only_star(static_cast<i32>(values.size()));
    for (const i32 v : values) {
      const Cell c = integer(v);
      block::append_cell(b, &c);
    }
    return make(*b);
  }
  // Scans every cell from the head (data1) and returns the absolute index of the first integer
  // equal to wanted, or -1. For [5 6 7 6] with head 2, wanted 6 gives 3.
  static i32 linear_find(Cell* h, i32 wanted) {
    const i32 n = block::length_from_head(h);
    const i32 head = static_cast<i32>(h->data1);
    for (i32 i = 0; i < n; ++i) {
      const Cell* c = block::abs_cell_at(h, head + i);
      if (type_of(c) == TYPE_INTEGER && static_cast<i32>(c->data2) == wanted) return head + i;
    }
    return -1;
  }
  // Looks the integer up through the hash index. The answer is an absolute index too, so it can be
  // compared with linear_find at any head.
  static i32 hashed_find(Cell* h, i32 wanted) {
    Cell* v = stack::push(&constants_int);
    v->data2 = static_cast<u32>(wanted);
    const i32 r = hash::search(h, v, 1, 0, false, false);
    stack::pop(1);
    return r;
  }
  // Shifts the cells down in the series buffer by hand and shrinks the tail by count times 16
  // bytes before calling index_removed, so the index is kept in step only by that call.
  static void remove_cells(Cell* h, i32 index, i32 count) {
    SeriesBuffer* s = memory::series_of(h->data2);
    Cell* at = arena::as<Cell>(s->offset) + index;
    std::memmove(at, at + count, s->tail - arena::address_of(at + count));
    s->tail -= static_cast<u32>(count) * 16;
    hash::index_removed(h, index, count);
  }
  // insert_value inserts at the head, so the head is moved to index for the call and put back
  // afterwards.
  static void insert_cell(Cell* h, i32 index, i32 value) {
    const Cell c = integer(value);
    const u32 head = h->data1;
    h->data1 = static_cast<u32>(index);
    block::insert_value(h, &c, false, false);  // keeps the index in step itself
    h->data1 = head;
  }
  static inline Cell hash_type = Cell{TYPE_DATATYPE, TYPE_HASH, 0, 0};
  static inline Cell constants_int = Cell{TYPE_INTEGER, 0, 0, 0};
};

TEST_F(HashTest, MakeKeepsDuplicatesAndMolds) {
  // Two equal characters are both kept, so the hash has length 2.
  Cell* h = make(*blk({character('a'), character('a')}));
  EXPECT_EQ(type_of(h), TYPE_HASH);
  EXPECT_EQ(block::length_from_head(h), 2);
  Cell* nums = ints({1, 2});
  EXPECT_EQ(mold(*nums), "make hash! [1 2]");
  EXPECT_EQ(mold(*nums, true), "1 2");
  EXPECT_EQ(form(*nums), "1 2");
  // An integer spec of 0 makes an empty hash.
  Cell* empty = make(integer(0));
  EXPECT_EQ(mold(*empty), "make hash! []");
  EXPECT_EQ(hashed_find(nums, 2), 1);
  EXPECT_EQ(hashed_find(nums, 3), -1);
}

TEST_F(HashTest, CopyAtAnIndexIsFreshlyIndexed) {
  Cell* h = ints({5, 6, 7, 6});
  // A head of 2 makes the copy hold only [7 6]; in that copy the 6 is at index 1, and the 5 is
  // gone.
  h->data1 = 2;
  Cell* c = stack::alloc_slot();
  actions::copy(h, c, nullptr, false, nullptr);
  EXPECT_EQ(type_of(c), TYPE_HASH);
  EXPECT_EQ(mold(*c), "make hash! [7 6]");
  EXPECT_EQ(hashed_find(c, 6), 1);
  EXPECT_EQ(hashed_find(c, 5), -1);
  EXPECT_NE(c->data3, h->data3);
}

TEST_F(HashTest, WholeCopyHasItsOwnTable) {
  Cell* h = ints({1, 2, 1, 2});
  Cell* c = stack::alloc_slot();
  actions::copy(h, c, nullptr, false, nullptr);
  EXPECT_NE(c->data3, h->data3);
  // After the first cell goes, the copy holds [2 1 2], so its 1 is at index 1.
  remove_cells(c, 0, 1);  // the copy changes, the original's chains stay as they were
  EXPECT_EQ(hashed_find(c, 1), 1);
  EXPECT_EQ(hashed_find(h, 1), 0);
  // With the head at 1 the search starts past index 0 and finds the second 1, at index 2.
  h->data1 = 1;
  EXPECT_EQ(hashed_find(h, 1), 2);
}

TEST_F(HashTest, FindAfterEditsMatchesALinearSearch) {
  std::mt19937 rng(7);
  std::vector<i32> start;
  // Values 0 to 11 over 40 cells give many duplicate chains.
  for (int i = 0; i < 40; ++i) start.push_back(static_cast<i32>(rng() % 12));
  Cell* h = ints(start);
  for (int step = 0; step < 300; ++step) {
    const i32 n = block::length_from_head(h);
    const u32 pick = rng() % 3;
    if (n > 0 && pick == 0) {
      const i32 at = static_cast<i32>(rng() % static_cast<u32>(n));
      // The count is clipped so a removal never runs past the tail.
      const i32 count = std::min<i32>(1 + static_cast<i32>(rng() % 3), n - at);
      remove_cells(h, at, count);
    } else if (n > 0 && pick == 1) {
      const i32 at = static_cast<i32>(rng() % static_cast<u32>(n));
      // The cell is overwritten in place, so index_changed must report it or the index would still
      // file the old value.
      block::abs_cell_at(h, at)->data2 = rng() % 12;
      hash::index_changed(h, at, 1);
    } else {
      insert_cell(h, static_cast<i32>(rng() % static_cast<u32>(n + 1)),
                  static_cast<i32>(rng() % 12));
    }
    // A random head of 0 to 2 checks that searches start at the head; an empty hash keeps head 0.
    h->data1 = static_cast<u32>(block::length_from_head(h) == 0 ? 0 : rng() % 3);
    for (i32 v = 0; v < 12; ++v)
      ASSERT_EQ(hashed_find(h, v), linear_find(h, v)) << step << " " << v;
    // The head goes back to 0 so that the next step's length_from_head counts every cell.
    h->data1 = 0;
  }
}

TEST_F(HashTest, MakeFromNumberChecksRange) {
  u64 bits;
  const double big = 1e12;
  std::memcpy(&bits, &big, sizeof big);
  const Cell f{TYPE_FLOAT, 0, static_cast<u32>(bits), static_cast<u32>(bits >> 32)};
  // The float cell is built from the raw bits of 1e12, low word in data2 and high word in data3.
  // That number lies outside 32-bit integer range, so making a hash from it raises out_of_range.
  EXPECT_TRUE(raises([&] { make(f); }, ErrorCategory::script, script_error::out_of_range));
}

}  // namespace
}  // namespace zel::test
