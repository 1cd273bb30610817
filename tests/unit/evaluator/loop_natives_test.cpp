// Conditionals and loops: truth with unset!, break and continue in every loop, loop state kept
// in the native's cells, foreach with several words, forall positions, remove-each.
#include "datatypes/float.h"
#include "value_natives_fixture.h"

#include "datatypes/integer.h"
#include "datatypes/map.h"
#include "runtime/fire.h"

namespace zel::test {
namespace {

using Loops = ValueNatives;
using eval_harness::any_type;
using eval_harness::set_global;

// The helpers build value cells: paren gives a paren!, pth a path!, blkv a block!, and int_of
// reads an integer cell's data2 as i32.
Cell paren(std::initializer_list<Cell> values) { return *code(values, TYPE_PAREN); }
Cell pth(std::initializer_list<Cell> elements) { return *code(elements, TYPE_PATH); }
Cell blkv(std::initializer_list<Cell> values) { return *code(values); }
i32 int_of(const Cell& c) { return static_cast<i32>(c.data2); }

TEST_F(Loops, ConditionalsChooseAndUnsetCountsAsTrueOnlyForTheLenientOnes) {
  // An empty paren evaluates to unset!, which if takes as true while unless and either treat
  // differently.
  const Cell empty = paren({});
  EXPECT_EQ(run(code({w("if"), empty, blkv({i(1)})})), "1");
  EXPECT_EQ(run(code({w("if"), none(), blkv({i(1)})})), "none");
  // 0 counts as true; only none and false make if skip its block.
  EXPECT_EQ(run(code({w("if"), i(0), blkv({i(1)})})), "1");
  EXPECT_EQ(run(code({w("unless"), logic(false), blkv({i(2)})})), "2");
  // unless also takes unset as true, so its block does not run and it returns none.
  EXPECT_EQ(run(code({w("unless"), empty, blkv({i(2)})})), "none");
  EXPECT_EQ(run(code({w("either"), logic(false), blkv({i(1)}), blkv({i(2)})})), "2");
  EXPECT_EQ(run(code({w("either"), i(5), blkv({i(1)}), blkv({i(2)})})), "1");
  // either gives unset no truth value and raises no-return.
  EXPECT_TRUE(raises([&] { eval(code({w("either"), empty, blkv({i(1)}), blkv({i(2)})})); },
                     ErrorCategory::script, script_error::no_return));
}

TEST_F(Loops, AnyAndAllWalkOneExpressionAtATime) {
  struct Case {
    Cell* code;
    const char* result;
  } cases[] = {
      {code({w("any"), blkv({none(), logic(false), i(1), w("+"), i(2), i(9)})}), "3"},
      {code({w("any"), blkv({none(), logic(false)})}), "none"},
      {code({w("any"), blkv({})}), "none"},
      {code({w("all"), blkv({i(1), i(2), w("+"), i(2)})}), "4"},
      {code({w("all"), blkv({i(1), none(), i(3)})}), "none"},
      {code({w("all"), blkv({})}), "none"},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.code), c.result);
  // any stops at the first true value: the rest is not evaluated
  assign(global("n"), i(0));
  // 1 is already true, so the set-word n: 5 is never evaluated.
  eval(code({w("any"), blkv({i(1), sw("n"), i(5)})}));
  EXPECT_EQ(int_of(read(global("n"))), 0);
}

TEST_F(Loops, CountedLoopsCoerceTheirCountsAndKeepTheirOwnCounter) {
  assign(global("n"), i(0));
  Cell inc = blkv({sw("n"), w("n"), w("+"), i(1)});
  // A count of 0 runs the body no times and gives none.
  EXPECT_EQ(run(code({w("loop"), i(0), inc})), "none");
  Cell two_nine = Cell{TYPE_FLOAT, 0, 0, 0};
  float_::make_at(&two_nine, 2.9);
  // 2.9 is truncated to 2 runs: n goes 0, 1, 2, and the last body value 2 is returned.
  EXPECT_EQ(run(code({w("loop"), two_nine, inc})), "2");
  // A negative count runs nothing, so n stays 2.
  EXPECT_EQ(run(code({w("repeat"), w("k"), i(-1), inc})), "none");
  EXPECT_EQ(int_of(read(global("n"))), 2);
  // the body changes the word: the count goes on from the native's own cell
  assign(global("s"), i(0));
  // Each step adds k to s and then sets k to 100, but the next step takes its count from the
  // native's own cell: s ends at 10 and the loop returns the last body value, 100.
  Cell body = blkv({sw("s"), w("s"), w("+"), w("k"), sw("k"), i(100)});
  EXPECT_EQ(run(code({w("repeat"), w("k"), i(4), body})), "100");
  EXPECT_EQ(int_of(read(global("s"))), 1 + 2 + 3 + 4);
}

TEST_F(Loops, BreakAndContinueInEveryLoop) {
  const Cell brk = w("break");
  // The path break/return ends the loop with the value that follows it.
  const Cell brk3 = pth({w("break"), w("return")});
  // while gives unset! also after break; until gives the break value
  EXPECT_EQ(type_of(&(const Cell&)eval(code({w("while"), blkv({logic(true)}), blkv({brk})}))),
            TYPE_UNSET);
  // until and forever return the value given to break/return.
  EXPECT_EQ(run(code({w("until"), blkv({brk3, i(3)})})), "3");
  EXPECT_EQ(run(code({w("forever"), blkv({brk3, i(4)})})), "4");
  EXPECT_EQ(type_of(&(const Cell&)eval(code({w("forever"), blkv({brk})}))), TYPE_UNSET);
  // continue inside until skips the test of that iteration
  assign(global("n"), i(0));
  // The body is n: n + 1, then continue if n < 3, then true; continue skips the test, so the loop
  // ends at the first step where n reaches 3.
  Cell body = blkv({sw("n"), w("n"), w("+"), i(1), w("if"), w("n"), w("<"), i(3),
                    blkv({w("continue")}), logic(true)});
  eval(code({w("until"), body}));
  EXPECT_EQ(int_of(read(global("n"))), 3);
  // break inside a while condition is an error of its own
  EXPECT_TRUE(raises(
      [&] {
        // break or continue in a while condition raises the throw error while-cond instead of
        // ending the loop.
        eval(code({w("while"), blkv({brk}), blkv({})}));
      },
      ErrorCategory::throw_, throw_error::while_cond));
  EXPECT_TRUE(raises(
      [&] {
        eval(code({w("while"), blkv({w("continue")}), blkv({})}));
      },
      ErrorCategory::throw_, throw_error::while_cond));
  // No exit is left pending after those errors.
  EXPECT_EQ(stack::pending(), 0u);
  // unset condition of while raises no-return
  EXPECT_TRUE(raises([&] { eval(code({w("while"), blkv({}), blkv({})})); },
                     ErrorCategory::script, script_error::no_return));
}

TEST_F(Loops, ReturnPassesThroughLoopsToItsFunction) {
  Cell* spec = code({w("x")});
  // The function returns v from inside foreach at the first element above 1; when nothing
  // qualifies, the trailing 0 is the function's result.
  Cell* body = code({w("foreach"), w("v"), w("x"),
                     blkv({w("if"), w("v"), w(">"), i(1), blkv({w("return"), w("v")})}),
                     i(0)});
  set_global("f", eval_harness::make_function(spec, body));
  EXPECT_EQ(run(code({w("f"), blkv({i(1), i(5), i(7)})})), "5");
  EXPECT_EQ(run(code({w("f"), blkv({i(1)})})), "0");
  EXPECT_EQ(stack::pending(), 0u);
}

TEST_F(Loops, ForeachWithOneOrSeveralWords) {
  Cell* data = code({i(1), i(2), i(3)});
  // foreach returns the last body value, which is 3 here, and gives unset! over an empty series.
  EXPECT_EQ(run(code({w("foreach"), w("v"), *data, blkv({w("v")})})), "3");
  EXPECT_EQ(type_of(&(const Cell&)eval(code({w("foreach"), w("v"), blkv({}), blkv({i(1)})}))),
            TYPE_UNSET);
  // two words over three values: b is none in the second step
  Cell* out = code({});
  set_global("out", *out);
  Cell body = blkv({w("append"), w("out"), w("a"), w("append"), w("out"), w("b")});
  // append is bound as an action with a two-argument spec, so the body below can call it.
  eval_harness::define("append", TYPE_ACTION, 25,
                       eval_harness::block_of({eval_harness::name("series"),
                                               eval_harness::name("value"), *any_type()}));
  // The first step sets a to 1 and b to 2; the second sets a to 3 and b to none because the data
  // has run out, so out becomes [1 2 3 none].
  eval(code({w("foreach"), blkv({w("a"), w("b")}), *data, body}));
  EXPECT_EQ(mold(read(global("out"))), "[1 2 3 none]");
  // a string gives characters
  EXPECT_EQ(run(code({w("foreach"), w("c"), *str("ab"), blkv({w("c")})})), "#\"b\"");
  // An empty word block is refused with invalid-arg.
  EXPECT_TRUE(raises([&] { eval(code({w("foreach"), blkv({}), *data, blkv({})})); },
                     ErrorCategory::script, script_error::invalid_arg));
}

TEST_F(Loops, ForeachOverAMapTakesKeyAndValue) {
  Cell* m = code({});
  map::make_at(m, nullptr, 2);
  // The keys come back in insertion order, which is what the molded out shows.
  map::extend(m, code({lw("a"), i(1), lw("b"), i(2), lw("c"), i(3)}), false);
  set_global("m", *m);
  set_global("out", *code({}));
  eval_harness::define("append", TYPE_ACTION, 25,
                       eval_harness::block_of({eval_harness::name("series"),
                                               eval_harness::name("value"), *any_type()}));
  Cell body = blkv({w("append"), w("out"), w("k"), w("append"), w("out"), w("v")});
  eval(code({w("foreach"), blkv({w("k"), w("v")}), w("m"), body}));
  EXPECT_EQ(mold(read(global("out"))), "[a 1 b 2 c 3]");
  // A map needs exactly two words, one for the key and one for the value; a single word, given
  // plain or in a block, raises invalid-arg.
  EXPECT_TRUE(raises([&] { eval(code({w("foreach"), w("k"), w("m"), blkv({})})); },
                     ErrorCategory::script, script_error::invalid_arg));
  EXPECT_TRUE(raises([&] { eval(code({w("foreach"), blkv({w("k")}), w("m"), blkv({})})); },
                     ErrorCategory::script, script_error::invalid_arg));
}

TEST_F(Loops, ForallMovesTheWordAndPutsItBack) {
  Cell* data = code({i(1), i(2), i(3)});
  set_global("s", *data);
  set_global("n", i(0));
  Cell body = blkv({sw("n"), w("n"), w("+"), i(1)});
  EXPECT_EQ(run(code({w("forall"), w("s"), body})), "3");
  // After a full run the word is put back at the head, position 0.
  EXPECT_EQ(read(global("s")).data1, 0u);
  // after break the word keeps its position
  Cell brk = blkv({w("if"), w("n"), w(">"), i(4), blkv({w("break")}),
                   sw("n"), w("n"), w("+"), i(1)});
  eval(code({w("forall"), w("s"), brk}));
  EXPECT_EQ(read(global("s")).data1, 2u);
  // at the tail: unset!, the body never runs
  Cell at_tail = *data;
  // Position 3 equals the length of the three-value block, so the series is at its tail.
  at_tail.data1 = 3;
  set_global("s", at_tail);
  EXPECT_EQ(type_of(&(const Cell&)eval(code({w("forall"), w("s"), blkv({i(1)})}))),
            TYPE_UNSET);
  // the body replaces the series: an error
  set_global("s", *data);
  EXPECT_TRUE(raises(
      [&] {
        // Setting s to another series inside the body raises bad-loop-series.
        eval(code({w("forall"), w("s"), blkv({sw("s"), blkv({i(9)})})}));
      },
      ErrorCategory::script, script_error::bad_loop_series));
  // A word that does not hold a series is refused with expect-arg.
  set_global("s", i(1));
  EXPECT_TRUE(raises([&] { eval(code({w("forall"), w("s"), blkv({})})); },
                     ErrorCategory::script, script_error::expect_arg));
}

TEST_F(Loops, RemoveEachRemovesWhatTheBodyApproves) {
  // even? is bound as an action with a one-argument spec so the body can call it.
  eval_harness::define("even?", TYPE_ACTION, 19,
                       eval_harness::block_of({eval_harness::name("number")}));
  Cell* data = code({i(1), i(2), i(3), i(4)});
  EXPECT_EQ(run(code({w("remove-each"), w("v"), *data, blkv({w("even?"), w("v")})})),
            "[1 3]");
  // pairs: the step's values go together; continue skips the removal
  Cell* pairs = code({i(1), i(2), i(3), i(4), i(5)});
  // Steps are (1 2), (3 4) and (5 none); the first and last end with true and are removed, while
  // continue keeps (3 4).
  Cell body = blkv({w("if"), w("a"), w("="), i(3), blkv({w("continue")}), logic(true)});
  EXPECT_EQ(run(code({w("remove-each"), blkv({w("a"), w("b")}), *pairs, body})), "[3 4]");
  // break keeps the series as the removals left it
  Cell* more = code({i(1), i(2), i(3)});
  Cell stop = blkv({w("if"), w("v"), w("="), i(2), blkv({w("break")}), logic(true)});
  // 1 is removed, and break at 2 stops the loop, so 2 and 3 stay.
  EXPECT_EQ(run(code({w("remove-each"), w("v"), *more, stop})), "[2 3]");
  // strings give characters
  Cell is_b = blkv({w("c"), w("="), Cell{TYPE_CHAR, 0, 'b', 0}});
  // A string is walked by characters, and the result is still a string!.
  EXPECT_EQ(run(code({w("remove-each"), w("c"), *str("abcb"), is_b})), "\"ac\"");
}

}  // namespace
}  // namespace zel::test
