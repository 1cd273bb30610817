// Block insert, append, change, take, swap, trim and copy, and the series removal, reordering
// and move actions, checked through exact molds.
#include <algorithm>

#include "datatypes/block_edit.h"
#include "services/random.h"
#include "series_builders.h"

namespace zel::test {
namespace {

using BlockEditTest = Values;

// An entry call with refinement arguments: `refinements` maps each refinement position of the
// entry (in its parameter order) to the index of its argument, or 1 for a flag.
Cell run(std::initializer_list<Cell> args, const std::function<void()>& entry) {
  // Entry lambdas pass refinement positions as argument indices, where 1 is the argument after the
  // series, or as kNo when the refinement is absent.
  return call(args, entry);
}

// Insert returns the series just past what it wrote, so from the head it reads as the old values.
// Append returns the series from its head. Without /only, a block value is spliced in. /part
// counts the value's items, /dup repeats them, and an empty block adds nothing.
TEST_F(BlockEditTest, InsertAndAppend) {
  struct Case {
    const char* series;
    const char* value;
    i32 part, dup;
    bool only, append;
    const char* whole_after;
    const char* result;  // mold of the answer from its head
  } cases[] = {
      {"1 2", "[8 9]", -1, -1, false, false, "[8 9 1 2]", "[1 2]"},
      {"1", "[2 3]", -1, -1, false, true, "[1 2 3]", "[1 2 3]"},
      {"1", "[2 3]", -1, -1, true, true, "[1 [2 3]]", "[1 [2 3]]"},
      {"1", "[7 8 9]", 2, -1, false, false, "[7 8 1]", "[1]"},
      {"1", "7", -1, 3, false, false, "[7 7 7 1]", "[1]"},
      {"", "[1 2]", -1, 2, false, true, "[1 2 1 2]", "[1 2 1 2]"},
      {"1", "[]", -1, -1, false, true, "[1]", "[1]"},
      {"1 2", "[3 4]", -1, 2, false, false, "[3 4 3 4 1 2]", "[1 2]"},
  };
  for (const Case& c : cases) {
    Cell* s = build(c.series);
    std::vector<Cell> args{*s, value(c.value)};
    // The refinement indices equal the positions at which their arguments are pushed: /part comes
    // right after the value, and /dup follows it.
    i32 part = kNo, dup = kNo;
    if (c.part >= 0) {
      part = static_cast<i32>(args.size());
      args.push_back(integer(c.part));
    }
    if (c.dup >= 0) {
      dup = static_cast<i32>(args.size());
      args.push_back(integer(c.dup));
    }
    // The frame is opened by hand, as call does, so the entry finds args as its arguments.
    const Cell w{TYPE_WORD, 0, 0, 0};
    stack::mark_native(&w);
    for (const Cell& a : args) stack::push(&a);
    if (c.append) {
      actions::append_star(part, c.only ? 1 : kNo, dup);
    } else {
      actions::insert_star(part, c.only ? 1 : kNo, dup);
    }
    // The answer sits in the first argument slot and must be copied before unwind drops the frame.
    const Cell r = *stack::arguments();
    stack::unwind();
    EXPECT_EQ(whole(*s), c.whole_after) << c.series << " <- " << c.value;
    EXPECT_EQ(mold(r), c.result) << c.series << " <- " << c.value;
  }
}

TEST_F(BlockEditTest, InsertItselfAndGrowth) {
  Cell* s = build("1 2 3");
  s->data1 = 1;
  // The series is inserted into itself at head 1, so "2 3" goes in before the existing 2 3. This
  // works only because the source is read before the block moves.
  run({*s, *s}, [] { actions::insert_star(kNo, kNo, kNo); });
  EXPECT_EQ(whole(*s), "[1 2 3 2 3]");
  Cell* big = build("");
  for (int i = 0; i < 200; ++i) {
    // The arguments hold a copy of `big` whose head stays at 0. Each value therefore goes to the
    // front, so the last one, 199, ends up first, after the block has grown well past its start
    // size.
    run({*big, integer(i)}, [] { actions::insert_star(kNo, kNo, kNo); });
  }
  EXPECT_EQ(block::length_from_head(big), 200);
  EXPECT_EQ(mold(*block::abs_cell_at(big, 0)), "199");
}

// Change returns the series past the replaced values. A longer value extends the block, /part 2
// replaces two values with one, /dup repeats the value over the old ones, and an empty block with
// /part 2 deletes two values.
TEST_F(BlockEditTest, Change) {
  struct Case {
    const char* series;
    const char* value;
    i32 part, dup;
    bool only;
    const char* whole_after;
    const char* result;
  } cases[] = {
      {"1 2 3", "9", -1, -1, false, "[9 2 3]", "[2 3]"},
      {"1 2 3", "[6 7 8 9]", -1, -1, false, "[6 7 8 9]", "[]"},
      {"1 2 3", "9", 2, -1, false, "[9 3]", "[3]"},
      {"1 2 3 4", "9", -1, 2, false, "[9 9 3 4]", "[3 4]"},
      {"1 2 3", "[8 9]", -1, -1, true, "[[8 9] 2 3]", "[2 3]"},
      {"1 2 3", "[]", 2, -1, false, "[3]", "[3]"},
  };
  for (const Case& c : cases) {
    Cell* s = build(c.series);
    std::vector<Cell> args{*s, value(c.value)};
    i32 part = kNo, dup = kNo;
    if (c.part >= 0) {
      part = static_cast<i32>(args.size());
      args.push_back(integer(c.part));
    }
    if (c.dup >= 0) {
      dup = static_cast<i32>(args.size());
      args.push_back(integer(c.dup));
    }
    const Cell w{TYPE_WORD, 0, 0, 0};
    stack::mark_native(&w);
    for (const Cell& a : args) stack::push(&a);
    actions::change_star(part, c.only ? 1 : kNo, dup);
    const Cell r = *stack::arguments();
    stack::unwind();
    EXPECT_EQ(whole(*s), c.whole_after) << c.series << " <- " << c.value;
    EXPECT_EQ(mold(r), c.result) << c.series << " <- " << c.value;
  }
}

TEST_F(BlockEditTest, Take) {
  Cell* a = build("1 2");
  // Taking without refinements removes and returns the first value. /part returns a block, and
  // with /last it takes from the tail. /part 0 takes nothing. A negative /part takes the values
  // before the head, here the two before head 2.
  EXPECT_EQ(mold(run({*a}, [] { actions::take_star(kNo, kNo, kNo); })), "1");
  EXPECT_EQ(mold(*a), "[2]");
  Cell* b = build("1 2 3");
  EXPECT_EQ(mold(run({*b, integer(2)}, [] { actions::take_star(1, kNo, kNo); })), "[1 2]");
  Cell* c = build("1 2 3");
  EXPECT_EQ(mold(run({*c, integer(2)}, [] { actions::take_star(1, kNo, 2); })), "[2 3]");
  EXPECT_EQ(mold(*c), "[1]");
  Cell* d = build("1 2 3");
  EXPECT_EQ(mold(run({*d}, [] { actions::take_star(kNo, kNo, 1); })), "3");
  Cell* e = build("1 2 3");
  EXPECT_EQ(mold(run({*e, integer(0)}, [] { actions::take_star(1, kNo, kNo); })), "[]");
  EXPECT_EQ(mold(*e), "[1 2 3]");
  Cell* f = build("1 2 3");
  f->data1 = 2;
  EXPECT_EQ(mold(run({*f, integer(-2)}, [] { actions::take_star(1, kNo, kNo); })), "[1 2]");
  EXPECT_EQ(whole(*f), "[3]");
  // Take on an empty block returns none.
  EXPECT_EQ(mold(run({*build("")}, [] { actions::take_star(kNo, kNo, kNo); })), "none");
  Cell* nested = build("[1]");
  const Cell shared = *block::abs_cell_at(nested, 0);
  // /deep makes the taken block a new series, so its data2 differs from that of the nested block
  // it came from.
  const Cell deep = run({*nested}, [] { actions::take_star(kNo, 1, kNo); });
  EXPECT_EQ(mold(deep), "[1]");
  EXPECT_NE(deep.data2, shared.data2);
}

TEST_F(BlockEditTest, SwapTrimAndCopy) {
  Cell* a = build("1 2");
  Cell* b = build("3 4");
  // Swap exchanges only the first values of the two blocks. A string as the second argument raises
  // invalid_arg.
  run({*a, *b}, [] { actions::swap_star(); });
  EXPECT_EQ(mold(*a), "[3 2]");
  EXPECT_EQ(mold(*b), "[1 4]");
  EXPECT_TRUE(raises([&] { run({*a, *str("x")}, [] { actions::swap_star(); }); },
                     ErrorCategory::script, script_error::invalid_arg));
  Cell* t = build("1 none 2 none");
  // Trim with no refinements drops the none values.
  run({*t}, [] { actions::trim_star(kNo, kNo, kNo, kNo, kNo, kNo); });
  EXPECT_EQ(mold(*t), "[1 2]");
  Cell* src = build("1 \"a\" [2]");
  // /types with string! copies only string values anew, so the string's data2 changes while the
  // nested block stays shared. /deep copies the block as well.
  const Cell typed = run({*src, type_value(TYPE_STRING)}, [] { actions::copy_star(kNo, kNo, 1); });
  EXPECT_EQ(mold(typed), "[1 \"a\" [2]]");
  EXPECT_NE(block::abs_cell_at(&typed, 1)->data2, block::abs_cell_at(src, 1)->data2);
  EXPECT_EQ(block::abs_cell_at(&typed, 2)->data2, block::abs_cell_at(src, 2)->data2);
  const Cell deep = run({*src}, [] { actions::copy_star(kNo, 1, kNo); });
  EXPECT_NE(block::abs_cell_at(&deep, 2)->data2, block::abs_cell_at(src, 2)->data2);
  Cell* self = build("1");
  // The block now contains itself, so a deep copy raises no_cycle instead of recursing.
  block::append_cell(self, self);
  EXPECT_TRUE(raises([&] { run({*self}, [] { actions::copy_star(kNo, 1, kNo); }); },
                     ErrorCategory::internal, internal_error::no_cycle));
}

TEST_F(BlockEditTest, RemoveReverseAndMove) {
  Cell* s = build("1 2 3 4");
  run({*s}, [] { actions::remove_star(kNo, kNo); });
  EXPECT_EQ(mold(*s), "[2 3 4]");
  // /part 0 removes nothing, and /part 2 removes two values. A /part that is another series raises
  // invalid_refine_arg.
  run({*s, integer(0)}, [] { actions::remove_star(1, kNo); });
  EXPECT_EQ(mold(*s), "[2 3 4]");
  run({*s, integer(2)}, [] { actions::remove_star(1, kNo); });
  EXPECT_EQ(mold(*s), "[4]");
  Cell* other = build("1");
  EXPECT_TRUE(raises([&] { run({*s, *other}, [] { actions::remove_star(1, kNo); }); },
                     ErrorCategory::script, script_error::invalid_refine_arg));
  Cell* k = build("7 1 8 2");
  // /key removes the key 8 together with the value after it. A missing key returns none.
  run({*k, integer(8)}, [] { actions::remove_star(kNo, 1); });
  EXPECT_EQ(whole(*k), "[7 1]");
  EXPECT_EQ(mold(run({*k, integer(5)}, [] { actions::remove_star(kNo, 1); })), "none");
  Cell* r = build("1 2 3 4 5 6");
  // /skip 2 reverses whole records of two values. /part 3 then reverses only the first three
  // values, 5 6 3.
  run({*r, integer(2)}, [] { actions::reverse_star(kNo, 1); });
  EXPECT_EQ(mold(*r), "[5 6 3 4 1 2]");
  run({*r, integer(3)}, [] { actions::reverse_star(1, kNo); });
  EXPECT_EQ(mold(*r), "[3 6 5 4 1 2]");
  // Three values do not divide into records of two, so /skip 2 raises invalid_refine_arg.
  EXPECT_TRUE(raises([&] { run({*build("1 2 3"), integer(2)}, [] {
                       actions::reverse_star(kNo, 1); }); },
                     ErrorCategory::script, script_error::invalid_refine_arg));
  Cell* m = build("1 2 3 4 5");
  Cell target = *m;
  target.data1 = 3;
  // The first value, 1, moves to offset 3 of the same block. The second move carries the value at
  // offset 3 back to the front.
  run({*m, target}, [] { actions::move_star(kNo); });
  EXPECT_EQ(mold(*m), "[2 3 4 1 5]");
  Cell back = *m;
  back.data1 = 3;
  Cell front = *m;
  front.data1 = 0;
  run({back, front}, [] { actions::move_star(kNo); });
  EXPECT_EQ(mold(*m), "[1 2 3 4 5]");
  Cell* from = build("1 2 3");
  Cell* to = build("9");
  // /part 2 moves two values into another series, at that series' head. A string target raises
  // move_bad.
  run({*from, *to, integer(2)}, [] { actions::move_star(2); });
  EXPECT_EQ(mold(*from), "[3]");
  EXPECT_EQ(mold(*to), "[1 2 9]");
  EXPECT_TRUE(raises(
      [&] {
        run({*from, *str("x"), integer(2)}, [] { actions::move_star(2); });
      },
      ErrorCategory::script, script_error::move_bad));
}

TEST_F(BlockEditTest, RandomShufflesPicksAndSeeds) {
  Cell* s = build("1 2 3 4 5 6 7 8");
  run({*s}, [] { actions::random_star(kNo, kNo, kNo); });
  std::vector<i32> seen;
  // A shuffle only reorders the block, so the sorted values are still 1 to 8.
  for (i32 i = 0; i < 8; ++i) seen.push_back(static_cast<i32>(block::abs_cell_at(s, i)->data2));
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<i32>{1, 2, 3, 4, 5, 6, 7, 8}));
  const Cell picked = run({*s}, [] { actions::random_star(kNo, kNo, 1); });
  EXPECT_EQ(type_of(&picked), static_cast<u32>(TYPE_INTEGER));
  EXPECT_EQ(mold(run({*build("")}, [] { actions::random_star(kNo, kNo, 1); })), "none");
  const Cell letter = run({*str("abc")}, [] { actions::random_star(kNo, kNo, 1); });
  EXPECT_EQ(type_of(&letter), static_cast<u32>(TYPE_CHAR));
  // /seed returns unset. The generator is restarted afterwards so that later tests begin from its
  // start seed.
  const Cell seeded = run({*build("1 2")}, [] { actions::random_star(1, kNo, kNo); });
  EXPECT_EQ(type_of(&seeded), static_cast<u32>(TYPE_UNSET));
  zel::random::init();  // later tests start from the generator's start seed
}

}  // namespace
}  // namespace zel::test
