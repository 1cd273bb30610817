// Blocks: mold with new-line markers, indentation and cycles, form, compare, make and to, path
// access, and the series position actions.
#include "datatypes/block.h"
#include "datatypes/block_mold.h"
#include "datatypes/paths.h"
#include "value_fixture.h"

namespace zel::test {
namespace {

using BlockTest = Values;

// A new-line marker on the first cell puts a break after the opening bracket, indents the contents
// by four spaces and breaks again before the closing bracket. The second flag drops the brackets
// and the breaks. The fourth flag keeps the brackets on one line.
TEST_F(BlockTest, MoldFollowsNewLineMarkers) {
  const Cell a = integer(1);
  const Cell b = integer(2);
  const Cell lined = *blk({new_line(a), b});
  EXPECT_EQ(mold(*blk({a, b})), "[1 2]");
  EXPECT_EQ(mold(lined), "[\n    1 2\n]");
  EXPECT_EQ(mold(lined, true), "1 2");
  EXPECT_EQ(mold(lined, false, false, true), "[1 2]");
  // Each level of nesting adds four more spaces of indentation.
  EXPECT_EQ(mold(*blk({new_line(lined)})), "[\n    [\n        1 2\n    ]\n]");
  // A marker on a later cell breaks only before that cell, without indentation and without a break
  // before the closing bracket.
  EXPECT_EQ(mold(*blk({a, new_line(b)})), "[1\n2]");
  EXPECT_EQ(mold(*blk({})), "[]");
}

// A block appended into itself is shown as [...] by mold and as ... by form, so the walk stops at
// the repeated block instead of recursing.
TEST_F(BlockTest, MoldMarksCycles) {
  Cell* b = blk({integer(1)});
  block::append_cell(b, b);
  EXPECT_EQ(mold(*b), "[1 [...]]");
  EXPECT_EQ(form(*b), "1 ...");
  // A paren that holds itself is marked with its own delimiters.
  Cell* p = blk({integer(1)}, TYPE_PAREN);
  block::append_cell(p, p);
  EXPECT_EQ(mold(*p), "(1 (...))");
}

// Form writes strings without quotes and nested blocks without brackets, and adds no space after a
// string that ends in a line break.
TEST_F(BlockTest, FormSeparatesWithSpacesExceptAfterLineEnds) {
  const Cell inner = *blk({integer(3)});
  EXPECT_EQ(form(*blk({integer(1), *str("b c"), inner})), "1 b c 3");
  EXPECT_EQ(form(*blk({*str("x\n"), integer(2)})), "x\n2");
  const Cell part = integer(4);
  // With part 4 the formed text is cut to its first four characters, which include the separating
  // space.
  EXPECT_EQ(text(call({*blk({integer(123), integer(456)}), part}, [] { actions::form_star(1); })),
            "123 ");
}

// A block of the same cells is equal and a longer block is not. [1 3] is greater, so one_two is
// lesser. A different element type breaks equality, and the empty block is lesser. A paren with
// the same cells is not equal to the block.
TEST_F(BlockTest, Compare) {
  Cell* one_two = blk({integer(1), integer(2)});
  struct Case { Cell other; i32 op; bool holds; } cases[] = {
      {*blk({integer(1), integer(2)}), actions::EQUAL, true},
      {*blk({integer(1), integer(2), integer(3)}), actions::EQUAL, false},
      {*blk({integer(1), integer(3)}), actions::LESSER, true},
      {*blk({integer(1), *str("a")}), actions::EQUAL, false},
      {*blk({}), actions::GREATER, true},
      {*blk({integer(1), integer(2)}, TYPE_PAREN), actions::EQUAL, false}};
  for (Case& c : cases) EXPECT_EQ(actions::compare(one_two, &c.other, c.op), c.holds);
  Cell empty = *blk({});
  Cell one = *blk({integer(1)});
  EXPECT_TRUE(actions::compare(&empty, &one, actions::LESSER));
  Cell other_type = *blk({character('a')});
  EXPECT_TRUE(actions::compare(&one, &other_type, actions::GREATER));  // integer! after char!
}

// Make with integer 10 gives an empty block of length 0. To with a single value wraps it in a
// block, to with a paren copies its cells into a block, and make with a char is rejected.
TEST_F(BlockTest, MakeAndTo) {
  const Cell proto = type_value(TYPE_BLOCK);
  const Cell made = call({proto, integer(10)}, [] { actions::make_star(); });
  EXPECT_EQ(type_of(&made), TYPE_BLOCK);
  EXPECT_EQ(block::length_from_head(&made), 0);
  EXPECT_EQ(mold(call({proto, integer(5)}, [] { actions::to_star(); })), "[5]");
  const Cell copy =
      call({proto, *blk({integer(1), integer(2)}, TYPE_PAREN)}, [] { actions::to_star(); });
  EXPECT_EQ(mold(copy), "[1 2]");
  EXPECT_TRUE(raises([&] { call({proto, character('x')}, [] { actions::make_star(); }); },
                     ErrorCategory::script, script_error::bad_make_arg));
}

// Path indexes count from 1, so 2 selects 20. Reading index 3 of two cells gives none, while
// writing there raises out_of_range. A string accepts a char at a valid index but rejects an
// integer, and a path on an integer is rejected by type.
TEST_F(BlockTest, PathAccessByIndex) {
  Cell* b = blk({integer(10), integer(20)});
  Cell two = integer(2);
  Cell three = integer(3);
  Cell five = integer(5);
  EXPECT_EQ(actions::eval_path(b, &two, nullptr, EvalPathArgs{.index = 0})->data2, 20u);
  EXPECT_EQ(type_of(actions::eval_path(b, &three, nullptr, EvalPathArgs{.index = 0})), TYPE_NONE);
  actions::eval_path(b, &two, &five, EvalPathArgs{.index = 0});
  EXPECT_EQ(mold(*b), "[10 5]");
  EXPECT_TRUE(raises([&] { actions::eval_path(b, &three, &five, EvalPathArgs{.index = 0}); },
                     ErrorCategory::script, script_error::out_of_range));
  Cell* s = str("abc");
  const Cell* c = actions::eval_path(s, &two, nullptr, EvalPathArgs{.index = 0});
  EXPECT_EQ(type_of(c), TYPE_CHAR);
  EXPECT_EQ(c->data2, static_cast<u32>('b'));
  Cell x = character('X');
  actions::eval_path(s, &two, &x, EvalPathArgs{.index = 0});
  EXPECT_EQ(text(*s), "aXc");
  EXPECT_TRUE(raises([&] { actions::eval_path(s, &two, &five, EvalPathArgs{.index = 0}); },
                     ErrorCategory::script, script_error::invalid_arg));
  Cell n = integer(5);
  EXPECT_TRUE(raises([&] { actions::eval_path(&n, &two, nullptr, EvalPathArgs{.index = 0}); },
                     ErrorCategory::script, script_error::bad_path_type2));
}

// data1 holds the zero-based position. At with 0, 1 or -5 all land on the head, skip 100 clamps to
// the tail at 3, and back from the head stays at 0.
TEST_F(BlockTest, PositionActions) {
  const Cell abc = *blk({integer(1), integer(2), integer(3)});
  struct Case { Cell (*run)(const Cell&); i32 head; } cases[] = {
      {[](const Cell& s) { return call({s, integer(0)}, [] { actions::at_star(); }); }, 0},
      {[](const Cell& s) { return call({s, integer(1)}, [] { actions::at_star(); }); }, 0},
      {[](const Cell& s) { return call({s, integer(-5)}, [] { actions::at_star(); }); }, 0},
      {[](const Cell& s) { return call({s, integer(100)}, [] { actions::skip_star(); }); }, 3},
      {[](const Cell& s) { return call({s}, [] { actions::tail_star(); }); }, 3},
      {[](const Cell& s) { return call({s}, [] { actions::back_star(); }); }, 0}};
  for (const Case& c : cases) EXPECT_EQ(static_cast<i32>(c.run(abc).data1), c.head);
  // From the tail, next stays at 3, at -1 moves back one cell to 2, index? reports 4 because it
  // counts from 1, and tail? answers true.
  Cell tail = abc;
  tail.data1 = 3;
  EXPECT_EQ(call({tail}, [] { actions::next_star(); }).data1, 3u);
  EXPECT_EQ(call({tail, integer(-1)}, [] { actions::at_star(); }).data1, 2u);
  EXPECT_EQ(call({tail}, [] { actions::index_q_star(); }).data2, 4u);
  EXPECT_EQ(call({tail}, [] { actions::tail_q_star(); }).data1, 1u);
  // Length at position 9 of a three-cell block is 0, and the call also clamps the pushed cell's
  // position to 3 in place.
  Cell beyond = abc;
  beyond.data1 = 9;
  Cell* kept = stack::push(&beyond);
  EXPECT_EQ(actions::length_q(kept), 0);
  EXPECT_EQ(kept->data1, 3u);
  EXPECT_TRUE(raises([&] { call({abc, *str("x")}, [] { actions::at_star(); }); },
                     ErrorCategory::script, script_error::invalid_arg));
}

// Pick 0 gives none, pick -1 from position 1 gives the cell before it, and pick false selects the
// second cell. Poke writes into the storage that abc refers to, so molding abc afterwards shows
// the 9.
TEST_F(BlockTest, PickPokeAndCopy) {
  const Cell abc = *blk({integer(1), integer(2), integer(3)});
  Cell second = abc;
  second.data1 = 1;
  EXPECT_EQ(
      type_of(&static_cast<const Cell&>(call({abc, integer(0)}, [] { actions::pick_star(); }))),
      TYPE_NONE);
  EXPECT_EQ(call({second, integer(-1)}, [] { actions::pick_star(); }).data2, 1u);
  EXPECT_EQ(call({abc, logic(false)}, [] { actions::pick_star(); }).data2, 2u);
  EXPECT_EQ(call({abc, integer(2), integer(9)}, [] { actions::poke_star(); }).data2, 9u);
  EXPECT_EQ(mold(abc), "[1 9 3]");
  EXPECT_TRUE(raises([&] { call({abc, integer(4), integer(0)}, [] { actions::poke_star(); }); },
                     ErrorCategory::script, script_error::out_of_range));
  // Part -2 from position 2 copies the two cells before that position. Without part the copy runs
  // from the position to the end. On a string, part 2 takes two characters.
  Cell third = abc;
  third.data1 = 2;
  EXPECT_EQ(mold(call({third, integer(-2)}, [] { actions::copy_star(1, -1, -1); })), "[1 9]");
  EXPECT_EQ(mold(call({abc}, [] { actions::copy_star(-1, -1, -1); })), "[1 9 3]");
  EXPECT_EQ(text(call({*str("abcdef"), integer(2)}, [] { actions::copy_star(1, -1, -1); })), "ab");
  EXPECT_TRUE(raises([&] { call({abc, *blk({})}, [] { actions::copy_star(1, -1, -1); }); },
                     ErrorCategory::script, script_error::invalid_refine_arg));
  // Setting the third refinement index with only one argument on the stack raises expect_arg.
  EXPECT_TRUE(raises([&] { call({abc, integer(1)}, [] { actions::copy_star(-1, -1, 1); }); },
                     ErrorCategory::script, script_error::expect_arg));
}

// The part refinement is stack index 2. Part 1 with an integer value raises invalid_part, and a
// block given as part raises invalid_refine_arg.
TEST_F(BlockTest, AppendChecksItsPartBeforeDispatch) {
  const Cell abc = *blk({integer(1)});
  EXPECT_TRUE(raises([&] {
    call({abc, integer(5), integer(1)}, [] { actions::append_star(2, -1, -1); });
  }, ErrorCategory::script, script_error::invalid_part));
  const Cell other = *blk({integer(2)});
  EXPECT_TRUE(raises([&] {
    call({abc, *blk({integer(3)}), other}, [] { actions::append_star(2, -1, -1); });
  }, ErrorCategory::script, script_error::invalid_refine_arg));
  const Cell r =
      call({abc, *blk({integer(3)}), integer(0)}, [] { actions::append_star(2, -1, -1); });
  // The series stays unchanged after the call returns.
  EXPECT_EQ(mold(r), "[1]");  // a part of 0 ends the call before any datatype function
}

// Position 5 lies past the two cells. After the head and tail lookups data1 has been clamped to
// the length 2. Before clamping, at-tail is false and the length from the head is 2 - 5 = -3.
TEST_F(BlockTest, StorageHelpers) {
  Cell* b = blk({integer(1), integer(2)});
  b->data1 = 5;
  EXPECT_EQ(block::head_cell(b), block::tail_cell(b));
  EXPECT_EQ(b->data1, 2u);
  b->data1 = 5;
  EXPECT_FALSE(block::at_tail_q(b));
  EXPECT_EQ(block::length_from_head(b), -3);
  b->data1 = 0;
  const Cell x = integer(7);
  // Inserting at position 0 leaves data1 just after the new cell.
  block::insert_value(b, &x, true, false);
  EXPECT_EQ(b->data1, 1u);
  b->data1 = 0;
  EXPECT_EQ(mold(*b), "[7 1 2]");
  Cell* nested = blk({integer(1), *blk({integer(2)})});
  // The deep copy gets its own inner block, so a change inside it leaves the original unchanged.
  Cell* deep = block::copy_cells(nested, true, false);
  block::abs_cell_at(block::abs_cell_at(deep, 1), 0)->data2 = 99;
  EXPECT_EQ(mold(*nested), "[1 [2]]");
  EXPECT_EQ(mold(*deep), "[1 [99]]");
  // The pushed empty block's header is exactly TYPE_BLOCK, with no flag bits set.
  EXPECT_EQ(block::push_only_star(0)->header, static_cast<u32>(TYPE_BLOCK));
}

}  // namespace
}  // namespace zel::test

namespace zel::test {
namespace {

// The path finds a set-word that matches while ignoring case and returns the value after it.
// select_word with its flag set to true finds nothing for the upper-case key. A match on the last
// cell has no value after it, so the result is none.
TEST_F(BlockTest, PathSelectsWordsIgnoringCase) {
  Cell* b = blk({word("size", TYPE_SET_WORD), integer(3), word("other"), integer(4)});
  const Cell key = word("SIZE");
  Cell k = key;
  EXPECT_EQ(actions::eval_path(b, &k, nullptr, EvalPathArgs{.index = 0})->data2, 3u);
  EXPECT_EQ(type_of(block::select_word(b, &key, true)), TYPE_NONE);
  const Cell last = word("other");
  Cell* tail = blk({last});
  EXPECT_EQ(type_of(block::select_word(tail, &last, false)), TYPE_NONE);
}

}  // namespace
}  // namespace zel::test

namespace zel::test {
namespace {

// Only cells of the given kind are copied into new series. The block keeps its series (same
// data2), while the string gets a new series that holds the same text.
TEST_F(BlockTest, CopyTypedSeriesCopiesOnlyTheKind) {
  Cell* inner = blk({integer(1)});
  Cell* text_value = str("t");
  Cell* b = blk({*inner, *text_value, integer(2)});
  Cell kind = type_value(TYPE_STRING);
  block::copy_typed_series(b, 0, 3, 1, false, &kind);
  EXPECT_EQ(block::abs_cell_at(b, 0)->data2, inner->data2);
  EXPECT_NE(block::abs_cell_at(b, 1)->data2, text_value->data2);
  EXPECT_EQ(text(*block::abs_cell_at(b, 1)), "t");
}

// The pushed cell takes the new type and drops the new-line flag, so its header equals
// TYPE_SET_PATH exactly.
TEST_F(BlockTest, PathPushersRetypeAndPush) {
  Cell* b = blk({integer(1), integer(2)});
  b->header |= kNewLineFlag;
  const Cell* pushed = set_path::push(b);
  EXPECT_EQ(pushed->header, static_cast<u32>(TYPE_SET_PATH));
  EXPECT_EQ(mold(*pushed), "1/2:");
  EXPECT_EQ(mold(*paren::push(b)), "(1 2)");
}

}  // namespace
}  // namespace zel::test

namespace zel::test {
namespace {

// Part limits the molded text to that many characters. A part longer than the text gives the whole
// mold, and a negative part gives empty text.
TEST_F(BlockTest, MoldWithPartStopsAndCuts) {
  const Cell b = *blk({integer(1), integer(22), integer(333)});
  EXPECT_EQ(text(call({b, integer(4)}, [] { actions::mold_star(-1, -1, -1, 1); })), "[1 2");
  EXPECT_EQ(text(call({b, integer(100)}, [] { actions::mold_star(-1, -1, -1, 1); })), "[1 22 333]");
  EXPECT_EQ(text(call({b, integer(-1)}, [] { actions::mold_star(-1, -1, -1, 1); })), "");
}

}  // namespace
}  // namespace zel::test

namespace zel::test {
namespace {

// The error is caught here rather than inside raises, so the test saves the stack top, frame top
// and arguments first and puts them back afterwards.
TEST_F(BlockTest, PartErrorsNameTheRefinementAndTheArgument) {
  const Cell abc = *blk({integer(1)});
  const Cell other = *blk({integer(2)});
  Cell* const top = stack::record.top;
  stack::Frame* const ctop = stack::record.ctop;
  Cell* const args = stack::record.arguments;
  try {
    call({abc, other}, [] { actions::copy_star(1, -1, -1); });
    ADD_FAILURE() << "nothing raised";
  } catch (const FiredError& e) {
    EXPECT_EQ(e.id, script_error::invalid_refine_arg);
    // The error arguments name the part refinement and give the offending value.
    EXPECT_EQ(type_of(&e.args[0]), TYPE_REFINEMENT);
    i32 length = 0;
    EXPECT_STREQ(symbol_table::name(static_cast<i32>(e.args[0].data2), &length), "part");
    EXPECT_EQ(e.args[1].data2, other.data2);
  }
  stack::record.top = top;
  stack::record.ctop = ctop;
  stack::record.arguments = args;
}

}  // namespace
}  // namespace zel::test

namespace zel::test {
namespace {

// From position 2, pick with INT32_MAX or INT32_MIN gives none and does not wrap round. Skip
// clamps to the tail at 3 and at clamps to the head at 0. Copy with INT32_MIN takes the two cells
// before the position, and with INT32_MAX the rest of the series.
TEST_F(BlockTest, ExtremeIndexesStayInRange) {
  Cell b = *blk({integer(1), integer(2), integer(3)});
  b.data1 = 2;
  EXPECT_EQ(call({b, integer(INT32_MAX)}, [] { actions::pick_star(); }).header, TYPE_NONE);
  EXPECT_EQ(call({b, integer(INT32_MIN)}, [] { actions::pick_star(); }).header, TYPE_NONE);
  EXPECT_EQ(call({b, integer(INT32_MAX)}, [] { actions::skip_star(); }).data1, 3u);
  EXPECT_EQ(call({b, integer(INT32_MIN)}, [] { actions::at_star(); }).data1, 0u);
  EXPECT_EQ(mold(call({b, integer(INT32_MIN)}, [] { actions::copy_star(1, -1, -1); })), "[1 2]");
  EXPECT_EQ(mold(call({b, integer(INT32_MAX)}, [] { actions::copy_star(1, -1, -1); })), "[3]");
}

}  // namespace
}  // namespace zel::test
