// Values survive collections at every allocation while they are built, molded and copied: every
// cell the datatypes hold across an allocation is on the stack or rooted.
#include "datatypes/block.h"
#include "value_fixture.h"

namespace zel::test {
namespace {

using CollectionTest = Values;

TEST_F(CollectionTest, MoldAndCopyUnderCollectionAtEveryAllocation) {
  Cell* outer = blk({});
  std::string expected = "[";
  for (int i = 0; i < 60; ++i) {
    const std::string t =
        i % 3 == 0 ? "a\xC3\xA9" : (i % 3 == 1 ? "\xE4\xB8\xAD" : "\xF0\x9F\x98\x80");
    Cell* s = str(t);
    Cell* inner = blk({integer(i), *s});
    block::append_cell(outer, inner);
    stack::pop(2);
    expected += (i ? " [" : "[") + std::to_string(i) + " \"" + t + "\"]";
  }
  expected += "]";
  collector::state.stress = true;
  const u32 cycles_before = collector::state.stats.cycles;
  EXPECT_EQ(mold(*outer), expected);
  const Cell copy = call({*outer}, [] { actions::copy_star(-1, -1, -1); });
  Cell* kept = stack::push(&copy);
  Cell* deep = block::copy_cells(kept, true, false);
  EXPECT_EQ(mold(*deep), expected);
  EXPECT_EQ(form(*blk({*str("x"), *deep})).substr(0, 10), "x 0 a\xC3\xA9 1 ");
  collector::state.stress = false;
  EXPECT_GT(collector::state.stats.cycles, cycles_before);
}

// A block whose cell lies in another block's buffer: the allocation that grows it collects, the
// dead block below moves the outer buffer down, and the old address of the cell is stale.
TEST_F(CollectionTest, AddingToABlockHeldInAMovingBufferReadsItsCellFirst) {
  for (const bool insert : {true, false}) {
    Cell* garbage = block::push_only_star(1);
    Cell* outer = block::push_only_star(1);
    Cell* inner = block::push_only_star(1);
    const Cell one = integer(1);
    block::append_cell(inner, &one);
    block::append_cell(outer, inner);
    *garbage = none();
    *inner = none();  // only the outer block keeps the inner one now
    collector::state.stress = true;
    const Cell two = integer(2);
    Cell* held = block::abs_cell_at(outer, 0);
    if (insert) block::insert_value(held, &two, false, false);
    else block::append_cell(held, &two);
    collector::state.stress = false;
    EXPECT_EQ(mold(*outer), insert ? "[[2 1]]" : "[[1 2]]");
    stack::pop(3);
  }
}

// The same for append_all's source: a block held in a moving buffer, appended cell by cell to a
// block that grows (and so collects) on the way.
TEST_F(CollectionTest, AppendingAllFromABlockHeldInAMovingBufferReadsItFirst) {
  Cell* garbage = block::push_only_star(1);
  Cell* outer = block::push_only_star(1);
  Cell* inner = blk({integer(1), integer(2), integer(3)});
  block::append_cell(outer, inner);
  *garbage = none();
  *inner = none();
  Cell* target = block::push_only_star(1);
  collector::state.stress = true;
  block::append_all(target, block::abs_cell_at(outer, 0));
  collector::state.stress = false;
  EXPECT_EQ(mold(*target), "[1 2 3]");
  stack::pop(4);
}

}  // namespace
}  // namespace zel::test
