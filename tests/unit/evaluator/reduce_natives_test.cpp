// reduce and compose with their refinements: /into in append and insert mode, /deep, /only,
// parens giving unset! or empty blocks.
#include "value_natives_fixture.h"

#include "runtime/fire.h"

namespace zel::test {
namespace {

using Reduce = ValueNatives;

// These helpers answer the cell that code() makes, as a block, a paren or a path.
Cell blkv(std::initializer_list<Cell> values) { return *code(values); }
Cell paren(std::initializer_list<Cell> values) { return *code(values, TYPE_PAREN); }
Cell pth(std::initializer_list<Cell> elements) { return *code(elements, TYPE_PATH); }

// reduce [1 + 2 3] gives [3 3]. A non-block argument such as 5 comes back as it is. The get-word
// :print evaluates to the native without calling it, so nothing is printed.
TEST_F(Reduce, ReduceEvaluatesEveryExpression) {
  EXPECT_EQ(run(code({w("reduce"), blkv({i(1), w("+"), i(2), i(3)})})), "[3 3]");
  EXPECT_EQ(run(code({w("reduce"), i(5)})), "5");
  EXPECT_EQ(run(code({w("reduce"), blkv({})})), "[]");
  const Cell native = eval(code({w("reduce"), gw("print")}));
  EXPECT_EQ(type_of(&native), TYPE_NATIVE);
  EXPECT_EQ(printed(), "");
  // new-line markers of the results are cleared
  Cell marked = i(4);
  marked.header |= 0x40000000;
  EXPECT_EQ(run(code({w("reduce"), blkv({marked})})), "[4]");
}

// out is ['a] at index 1, its tail, so reduce/into appends 1 2 and answers the passed index 1.
// out2 is at its head, so the values are inserted before 9 and the answer is index 2, just past
// them.
TEST_F(Reduce, ReduceIntoAppendsAtTheTailOrInsertsAtThePosition) {
  Cell* out = code({global("a", TYPE_LIT_WORD)});
  out->header = TYPE_BLOCK;
  Cell at_tail = *out;
  at_tail.data1 = 1;
  const Cell r = eval(code({pth({w("reduce"), w("into")}), blkv({i(1), i(2)}), at_tail}));
  EXPECT_EQ(r.data1, 1u);
  EXPECT_EQ(mold(*out), "['a 1 2]");
  Cell* out2 = code({i(9)});
  const Cell r2 = eval(code({pth({w("reduce"), w("into")}), blkv({i(1), i(2)}), *out2}));
  EXPECT_EQ(r2.data1, 2u);
  EXPECT_EQ(mold(*out2), "[1 2 9]");
}

// Blocks that parens produce are spliced item by item, while empty blocks and empty parens add
// nothing. /only keeps a block as one item. Without /deep, parens inside nested blocks stay as
// they are. A non-block argument raises expect_val.
TEST_F(Reduce, ComposeEvaluatesOnlyParens) {
  struct Case {
    Cell* code;
    const char* result;
  } cases[] = {
      {code({w("compose"), blkv({i(1), paren({i(1), w("+"), i(1)}), paren({blkv({i(3), i(4)})}),
                                 paren({blkv({})}), paren({paren({})}), paren({})})}),
       "[1 2 3 4]"},
      {code({pth({w("compose"), w("only")}), blkv({paren({blkv({i(3), i(4)})})})}), "[[3 4]]"},
      {code({w("compose"), blkv({blkv({paren({i(1)})})})}), "[[(1)]]"},
      {code({pth({w("compose"), w("deep")}), blkv({blkv({paren({i(1)})}), i(2)})}),
       "[[1] 2]"},
      {code({pth({w("compose"), w("deep"), w("only")}),
             blkv({blkv({paren({blkv({i(5)})})})})}),
       "[[[5]]]"},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.code), c.result);
  EXPECT_TRUE(raises(
      [] {
        eval(code({w("compose"), i(1)}));
      },
      ErrorCategory::script, script_error::expect_val));
}

// Same pattern as reduce/into: at the tail the answer keeps index 1; at the head, three values 1 2
// 3 go in before 0 and the answer is index 3.
TEST_F(Reduce, ComposeIntoAppendsOrInserts) {
  Cell* out = code({i(0)});
  Cell at_tail = *out;
  at_tail.data1 = 1;
  const Cell r = eval(code({pth({w("compose"), w("into")}),
                            blkv({i(1), paren({blkv({i(2), i(3)})})}), at_tail}));
  EXPECT_EQ(mold(*out), "[0 1 2 3]");
  EXPECT_EQ(r.data1, 1u);
  Cell* out2 = code({i(0)});
  const Cell r2 = eval(code({pth({w("compose"), w("into")}),
                             blkv({i(1), paren({blkv({i(2), i(3)})})}), *out2}));
  EXPECT_EQ(mold(*out2), "[1 2 3 0]");
  EXPECT_EQ(r2.data1, 3u);
}

}  // namespace
}  // namespace zel::test
