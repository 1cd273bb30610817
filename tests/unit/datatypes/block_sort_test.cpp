// Sorting blocks and strings: refinements and their errors, stability against
// std::stable_sort, and comparator functions through the interpreter's hook with the documented
// sign convention, also when the comparator allocates and runs the collector.
#include <algorithm>
#include <random>

#include "datatypes/float.h"
#include "datatypes/integer.h"
#include "datatypes/sort_callback.h"
#include "datatypes/sort_callback_probe.h"
#include "runtime/collector.h"
#include "series_builders.h"

namespace zel::test {
namespace {

class BlockSortTest : public Values {
 protected:
  // Clears the comparator hook before the base teardown, so a caller installed with set_caller in
  // one test does not carry over into later tests.
  void TearDown() override {
    sort_callback::probe::set_caller(nullptr);
    Values::TearDown();
  }
};

// sort_star refinement positions: case, skip, compare, part, all, reverse, stable.
struct SortCall {
  // Text that build turns into the series; only the Refinements test reads it, and the other tests
  // pass an empty string and sort a series they build themselves.
  const char* series;
  bool case_ = false;
  // A negative value means the refinement is absent, and sort_block then passes kNo instead of
  // pushing an argument; part works the same way.
  i32 skip = -1;
  // A compare cell whose type is 0 or TYPE_UNSET counts as absent, so the empty braces in the case
  // table also mean that no comparator is given.
  Cell compare = Cell{TYPE_UNSET, 0, 0, 0};
  i32 part = -1;
  bool all = false, reverse = false, stable = false;
};

// Pushes the series and then only the arguments that are present, in the order skip, compare,
// part, and passes each refinement to sort_star as its position in that push order or as kNo.
// Example: skip 2 with compare integer(2) gives args [series, 2, 2], so skip is 1, compare is 2
// and part is kNo.
Cell sort_block(Cell* s, const SortCall& c) {
  std::vector<Cell> args{*s};
  const auto add = [&](const Cell& v) {
    args.push_back(v);
    // The returned index is the value's place in args, and so also its place among the cells
    // pushed below.
    return static_cast<i32>(args.size() - 1);
  };
  const i32 skip = c.skip >= 0 ? add(integer(c.skip)) : kNo;
  const bool compared = type_of(&c.compare) != 0 && type_of(&c.compare) != TYPE_UNSET;
  const i32 compare = compared ? add(c.compare) : kNo;
  const i32 part = c.part >= 0 ? add(integer(c.part)) : kNo;
  // Refinements that take no argument are passed as 1 when set and as kNo when not.
  const auto f = [](bool b) { return b ? 1 : kNo; };
  return call({}, [&] {
    for (const Cell& a : args) stack::push(&a);
    actions::sort_star(f(c.case_), skip, compare, part, f(c.all), f(c.reverse), f(c.stable));
  });
}

// Skip 2 sorts records of two cells by their first cell, so "2 7 1 9" becomes (1 9)(2 7). Adding
// compare 2 orders the records by their second cell instead: (9 2)(8 1) sorts on 2 and 1 to give
// [8 1 9 2]. Part 2 sorts only the first two cells.
TEST_F(BlockSortTest, Refinements) {
  struct Case {
    SortCall call;
    const char* expected;
  } cases[] = {
      {{"3 1 2"}, "[1 2 3]"},
      {{"3 1 2", false, -1, {}, -1, false, true}, "[3 2 1]"},
      {{"1 \"a\" 2"}, "[\"a\" 1 2]"},
      {{"true false"}, "[false true]"},
      {{"2 7 1 9", false, 2}, "[1 9 2 7]"},
      {{"9 2 8 1", false, 2, integer(2)}, "[8 1 9 2]"},
      {{"1 9 1 3", false, 2, {}, -1, true}, "[1 3 1 9]"},
      {{"3 2 1 0", false, -1, {}, 2}, "[2 3 1 0]"},
      {{"\"b\" \"B\" \"a\"", true}, "[\"B\" \"a\" \"b\"]"},
      {{"(3 1)"}, "(1 3)"},
  };
  for (const Case& c : cases) {
    Cell* s = build(c.call.series);
    // For a paren source, the cell that build returns holds the paren as its first cell; pushing
    // that cell makes the sort work on the paren itself.
    if (c.call.series[0] == '(') s = stack::push(block::abs_cell_at(s, 0));
    // An error is reported against its own case and the loop goes on, so one failing case does not
    // hide the results of the others.
    try {
      sort_block(s, c.call);
    } catch (const FiredError& e) {
      ADD_FAILURE() << c.call.series << " raised " << e.id;
      continue;
    }
    EXPECT_EQ(mold(*s), c.expected) << c.call.series;
  }
  // Position 4 is the last cell, and part -3 reaches back over cells 1 to 3 (4 3 2), which sort to
  // 2 3 4 while 5 and 1 stay in place.
  Cell* tail = build("5 4 3 2 1");
  tail->data1 = 4;
  std::vector<Cell> args{*tail, integer(-3)};
  call({}, [&] {
    for (const Cell& a : args) stack::push(&a);
    // Part is stack index 1, which is the integer -3; every other refinement is absent.
    actions::sort_star(kNo, kNo, kNo, 1, kNo, kNo, kNo);
  });
  // whole shows the series from its head, so the cells before the position also appear.
  EXPECT_EQ(whole(*tail), "[5 2 3 4 1]");
}

// An integer and a float are ordered by numeric value, not grouped by type.
TEST_F(BlockSortTest, NumbersOfBothKindsOrderByValue) {
  Cell f{};
  zel::float_::make_at(&f, 1.5);
  Cell* s = blk({integer(2), f, integer(1)});
  sort_block(s, SortCall{""});
  EXPECT_EQ(mold(*s), "[1 1.5 2]");
}

// Skip 2 on three cells leaves an incomplete record. All without skip is rejected, and so is
// compare with an integer but no skip. Offset 2 with records of one cell is out of range, and a
// string compare argument is invalid.
TEST_F(BlockSortTest, RefinementErrors) {
  Cell* s = build("1 2 3");
  SortCall odd{""};
  odd.skip = 2;
  EXPECT_TRUE(raises([&] { sort_block(s, odd); }, ErrorCategory::script,
                     script_error::invalid_refine_arg));
  SortCall all{""};
  all.all = true;
  EXPECT_TRUE(raises([&] { sort_block(build("1 2"), all); }, ErrorCategory::script,
                     script_error::bad_refines));
  SortCall offset{""};
  offset.skip = 1;
  offset.compare = integer(2);
  EXPECT_TRUE(raises([&] { sort_block(s, offset); }, ErrorCategory::script,
                     script_error::out_of_range));
  SortCall no_skip{""};
  no_skip.compare = integer(1);
  EXPECT_TRUE(
      raises([&] { sort_block(s, no_skip); }, ErrorCategory::script, script_error::bad_refines));
  SortCall bad{""};
  bad.compare = *str("x");
  EXPECT_TRUE(raises([&] { sort_block(s, bad); }, ErrorCategory::script,
                     script_error::invalid_refine_arg));
}

// Each record is a key from 0 to 9 followed by its insertion index. With many equal keys, a stable
// sort must keep the indexes of each key in rising order, and the expected order comes from
// std::stable_sort. The sizes include empty and single-record series and values around 24.
TEST_F(BlockSortTest, StableSortMatchesStdStableSort) {
  std::mt19937 random(7);
  for (int n : {0, 1, 2, 23, 24, 25, 100, 1000}) {
    std::vector<std::pair<i32, i32>> records;
    Cell* s = build("");
    for (int i = 0; i < n; ++i) {
      records.emplace_back(static_cast<i32>(random() % 10), i);
      const Cell key = integer(records.back().first);
      const Cell order = integer(i);
      block::append_cell(s, &key);
      block::append_cell(s, &order);
    }
    std::stable_sort(records.begin(), records.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    SortCall c{""};
    c.skip = 2;
    c.stable = true;
    sort_block(s, c);
    for (int i = 0; i < n; ++i) {
      ASSERT_EQ(zel::integer::get(block::abs_cell_at(s, 2 * i)), records[i].first);
      ASSERT_EQ(zel::integer::get(block::abs_cell_at(s, 2 * i + 1)), records[i].second)
          << "n " << n;
    }
  }
}

// The C++ comparators the tests install in place of the interpreter: header bits 16-23 of the
// function cell pick one (its payload stays empty, so the collector finds nothing to mark).
Cell comparator(u32 kind) { return Cell{TYPE_FUNCTION | (kind << 16), 0, 0, 0}; }
// Each comparator returns a pointer to this one shared cell, so a result is valid only until the
// next comparison.
Cell answer;
// Takes the kind from all header bits above bit 15. Kind 0 answers a < b, kind 1 answers b - a,
// kind 2 collects garbage before answering like kind 0, and any other kind answers none.
Cell* compare_by_kind(Cell* function, Cell* first, Cell* second) {
  const i32 a = zel::integer::get(first);
  const i32 b = zel::integer::get(second);
  switch (function->header >> 16) {
    case 0: answer = logic(a < b); break;           // true: first belongs before second
    case 1: answer = integer(b - a); break;         // positive: first before second
    case 2: {                                      // allocates, so the collector may run
      // Nothing refers to this block, so the collection that follows can reclaim it while the sort
      // is still running.
      Cell* junk = build("1 2 3 4 5 6 7 8");
      (void)junk;
      collector::collect();
      answer = logic(a < b);
      break;
    }
    default: answer = none(); break;
  }
  return &answer;
}

// Each kind is run both unstable and stable. The reversed sort starts from the series the first
// sort already ordered, so it must flip that order completely.
TEST_F(BlockSortTest, ComparatorFunctionsThroughTheHook) {
  sort_callback::probe::set_caller(&compare_by_kind);
  for (u32 kind : {0u, 1u}) {
    for (bool stable : {false, true}) {
      Cell* s = build("5 3 9 1 7");
      SortCall c{""};
      c.compare = comparator(kind);
      c.stable = stable;
      sort_block(s, c);
      EXPECT_EQ(mold(*s), "[1 3 5 7 9]") << "kind " << kind;
      c.reverse = true;
      sort_block(s, c);
      EXPECT_EQ(mold(*s), "[9 7 5 3 1]") << "kind " << kind;
    }
  }
  Cell* text = str("dbca");
  SortCall on_string{""};
  // With the caller replaced just below, the kind bits of this function cell are never read. On a
  // string the comparator receives character cells and compares their data2 values, so "dbca"
  // becomes "abcd".
  on_string.compare = Cell{TYPE_FUNCTION, 0, 0, 0};
  sort_callback::probe::set_caller([](Cell*, Cell* first, Cell* second) {
    answer = logic(first->data2 < second->data2);
    return &answer;
  });
  sort_block(text, on_string);
  EXPECT_EQ(test::text(*text), "abcd");
}

// Records (1 9)(2 7)(3 8) are ordered by their second cells 7 8 9, and the string records az bx cy
// by x y z.
TEST_F(BlockSortTest, ComparatorSeesWholeRecordsWithAll) {
  // Records of two cells (or two codepoints) arrive as a block (a string) holding the record;
  // the comparator orders by the second element.
  sort_callback::probe::set_caller([](Cell*, Cell* first, Cell* second) {
    if (type_of(first) == TYPE_BLOCK) {
      answer = logic(block::abs_cell_at(first, 1)->data2 < block::abs_cell_at(second, 1)->data2);
    } else {
      answer = logic(string::char_at(first, 1) < string::char_at(second, 1));
    }
    return &answer;
  });
  Cell* s = build("1 9 2 7 3 8");
  SortCall c{""};
  c.skip = 2;
  c.all = true;
  c.compare = comparator(0);
  sort_block(s, c);
  EXPECT_EQ(mold(*s), "[2 7 3 8 1 9]");
  Cell* t = str("azbxcy");
  sort_block(t, c);
  EXPECT_EQ(text(*t), "bxcyaz");
}

// The 300 values drawn from 0 to 999 include duplicates. Kind 2 collects on every comparison, so
// the result must still be exactly the values that std::sort gives, in the same order.
TEST_F(BlockSortTest, AllocatingComparatorSortsAPermutation) {
  sort_callback::probe::set_caller(&compare_by_kind);
  std::mt19937 random(3);
  std::vector<i32> expected;
  Cell* s = build("");
  for (int i = 0; i < 300; ++i) {
    expected.push_back(static_cast<i32>(random() % 1000));
    const Cell v = integer(expected.back());
    block::append_cell(s, &v);
  }
  std::sort(expected.begin(), expected.end());
  SortCall c{""};
  c.compare = comparator(2);
  sort_block(s, c);
  for (int i = 0; i < 300; ++i) ASSERT_EQ(zel::integer::get(block::abs_cell_at(s, i)), expected[i]);
}

// A sign of 1 means the first value belongs before the second, matching kind 1's b - a. False,
// none and negative numbers give -1, zero gives 0, and a string gives 1.
TEST_F(BlockSortTest, SignOfComparatorResults) {
  struct Case {
    Cell result;
    i32 sign;
  } cases[] = {{logic(true), 1},  {logic(false), -1}, {integer(5), 1}, {integer(-2), -1},
               {integer(0), 0},   {none(), -1},       {*str("x"), 1}};
  for (const Case& c : cases) EXPECT_EQ(sort_callback::sign_of(&c.result), c.sign);
  // f is reused for both floats, and sign_of reads the cell that make_at returns.
  Cell f{TYPE_FLOAT, 0, 0, 0};
  EXPECT_EQ(sort_callback::sign_of(zel::float_::make_at(&f, -0.5)), -1);
  EXPECT_EQ(sort_callback::sign_of(zel::float_::make_at(&f, 2.0)), 1);
}

}  // namespace
}  // namespace zel::test
