// The set-operation natives' dispatch and type rules, bind, in, context?, unset, the new-line
// markers, as, and stats.
#include "value_natives_fixture.h"

#include "datatypes/bitset.h"
#include "datatypes/block.h"
#include "evaluator/word_access.h"
#include "runtime/fire.h"
#include "tests/unit/datatypes/number_values.h"

namespace zel::test {
namespace {

using WordNatives = ValueNatives;

// blkv gives a block value to nest as an argument, pth a path such as union/case; both build their
// cells through code.
Cell blkv(std::initializer_list<Cell> values) { return *code(values); }
Cell pth(std::initializer_list<Cell> elements) { return *code(elements, TYPE_PATH); }

TEST_F(WordNatives, SetOperationsDispatchOnTheirFirstArgument) {
  struct Case {
    Cell* code;
    const char* result;
  } cases[] = {
      {code({w("union"), blkv({i(1), i(2)}), blkv({i(2), i(3)})}), "[1 2 3]"},
      {code({w("unique"), blkv({i(1), i(1), i(2)})}), "[1 2]"},
      {code({w("intersect"), blkv({i(1), i(2)}), blkv({i(2), i(3)})}), "[2]"},
      {code({w("difference"), blkv({i(1), i(2)}), blkv({i(2), i(3)})}), "[1 3]"},
      {code({w("exclude"), blkv({i(1), i(2)}), blkv({i(2), i(3)})}), "[1]"},
      {code({w("union"), *str("abc"), *str("bd")}), "\"abcd\""},
      {code({pth({w("union"), w("case")}), *str("a"), *str("A")}), "\"aA\""},
      {code({pth({w("unique"), w("skip")}), blkv({i(1), i(2), i(1), i(3)}), i(2)}), "[1 2]"},
  };
  // Each code is evaluated and molded; unique/skip 2 treats [1 2 1 3] as the records [1 2] and [1
  // 3], which share the key 1, so only the first remains.
  for (const Case& c : cases) EXPECT_EQ(run(c.code), c.result);
  // Mixing a block with a string fails on the value's type (expect_val), while integers are
  // refused as arguments outright (expect_arg).
  EXPECT_TRUE(raises(
      [] {
        eval(code({w("union"), blkv({i(1)}), *str("a")}));
      },
      ErrorCategory::script, script_error::expect_val));
  EXPECT_TRUE(raises([] { eval(code({w("union"), i(1), i(2)})); }, ErrorCategory::script,
                     script_error::expect_arg));
  EXPECT_TRUE(raises([] { eval(code({w("complement?"), i(1)})); }, ErrorCategory::script,
                     script_error::expect_arg));
  // two dates: only their difference, as a time!
  EXPECT_EQ(run(code({w("difference"), dat(2000, 1, 2, 3600, 2, 0), dat(2000, 1, 1, 0)})),
            "23:00:00");
  // union over two dates is refused; only difference accepts them.
  EXPECT_TRUE(raises([] { eval(code({w("union"), dat(2000, 1, 2), dat(2000, 1, 1)})); },
                     ErrorCategory::script, script_error::expect_arg));
}

// The typeset bits sit in data1: with 1100 and 1010, union gives 1110, intersect 1000, difference
// keeps bits in one but not both, 0110, and exclude keeps a's bits absent from b, 0100.
TEST_F(WordNatives, TypesetsCombineBitByBit) {
  Cell a{TYPE_TYPESET, 0b1100, 1, 0};
  Cell b{TYPE_TYPESET, 0b1010, 0, 0};
  const char* ops[] = {"union", "intersect", "difference", "exclude"};
  const u32 expect[] = {0b1110, 0b1000, 0b0110, 0b0100};
  for (int k = 0; k < 4; ++k) {
    const Cell r = eval(code({w(ops[k]), a, b}));
    EXPECT_EQ(r.data1, expect[k]) << ops[k];
  }
}

TEST_F(WordNatives, BitsetsCombineAndTellTheirComplement) {
  // The operands are pushed for the same reason as the results below, so a collection during
  // evaluation keeps them.
  Cell* a = stack::push(bitset::make_from_spec(str("ab"), false));
  Cell* b = stack::push(bitset::make_from_spec(str("bc"), false));
  // the results stay on the stack: collections may run at every allocation
  Cell* u = stack::push(&(const Cell&)eval(code({w("union"), *a, *b})));
  Cell* x = stack::push(&(const Cell&)eval(code({w("intersect"), *a, *b})));
  // union holds a, b and c, intersect only b; d, in neither, checks the absent case.
  for (const char c : {'a', 'b', 'c', 'd'}) {
    EXPECT_EQ(bitset::member_q(u, c), c != 'd') << c;
    EXPECT_EQ(bitset::member_q(x, c), c == 'b') << c;
  }
  EXPECT_EQ(run(code({w("complement?"), *a})), "false");
  // The complement works on a pushed copy, leaving a uncomplemented for the check just above.
  Cell* c = stack::push(a);
  bitset::complement(c);
  EXPECT_EQ(run(code({w("complement?"), *c})), "true");
}

TEST_F(WordNatives, BindInAndContextOf) {
  // a function's context: in finds its argument, bind rebinds a global word into it
  Cell* spec = code({w("x")});
  const Cell fn = eval_harness::make_function(spec, code({w("x")}));
  eval_harness::set_global("f", fn);
  // in answers the word bound to the function's context, so its data1 equals the function's; a
  // word the spec lacks gives none.
  const Cell found = eval(code({w("in"), gw("f"), lw("x")}));
  EXPECT_EQ(found.data1, fn.data1);
  EXPECT_EQ(run(code({w("in"), gw("f"), lw("nothing")})), "none");
  // Given a refinement, in still answers a word!.
  const Cell as_word = eval(code({w("in"), gw("f"), global("x", TYPE_REFINEMENT)}));
  EXPECT_EQ(type_of(&as_word), TYPE_WORD);
  const Cell bound = eval(code({w("bind"), lw("x"), gw("f")}));
  EXPECT_EQ(bound.data1, fn.data1);
  // bind leaves a word the context lacks bound as before, here to the global context.
  const Cell unchanged = eval(code({w("bind"), lw("zzz"), gw("f")}));
  EXPECT_EQ(unchanged.data1, global("zzz").data1);
  // a block bound in place, or a copy with /copy
  Cell* body = code({w("x"), w("y")});
  // Binding a block changes its words in place: x now points into f while y keeps its global
  // binding.
  eval(code({w("bind"), *body, gw("f")}));
  EXPECT_EQ(block::abs_cell_at(body, 0)->data1, fn.data1);
  EXPECT_EQ(block::abs_cell_at(body, 1)->data1, global("y").data1);
  Cell* other = code({w("x")});
  // With /copy the result is a new series (data2 differs) and the source block stays bound
  // globally.
  const Cell copy = eval(code({pth({w("bind"), w("copy")}), *other, gw("f")}));
  EXPECT_NE(copy.data2, other->data2);
  EXPECT_EQ(block::abs_cell_at(other, 0)->data1, global("x").data1);
  EXPECT_EQ(block::abs_cell_at(&copy, 0)->data1, fn.data1);
  // context? of a global word has no owner; of the function's word it is the function
  EXPECT_EQ(run(code({w("context?"), lw("y")})), "none");
  // The found word is retyped as a lit-word so evaluation hands the word itself to context?
  // instead of fetching its value.
  Cell quoted = found;
  quoted.header = TYPE_LIT_WORD;
  const Cell owner = eval(code({w("context?"), quoted}));
  EXPECT_EQ(type_of(&owner), TYPE_FUNCTION);
}

TEST_F(WordNatives, UnsetSkipsWhatIsNotAWord) {
  assign(global("a"), i(1));
  assign(global("b"), i(2));
  assign(global("c"), i(3));
  // 'b is a lit-word in the block, so unset passes it by and b keeps 2.
  eval(code({w("unset"), blkv({w("a"), lw("b"), w("c")})}));
  const auto type_at = [](const char* name) {
    const Cell word = global(name);
    return type_of(interpreter::word_value(&word));
  };
  EXPECT_EQ(type_at("a"), TYPE_UNSET);
  EXPECT_EQ(type_at("b"), TYPE_INTEGER);
  EXPECT_EQ(type_at("c"), TYPE_UNSET);
}

TEST_F(WordNatives, NewLineMarksCellsByPeriod) {
  // One character per cell, 1 where the header bit read here is set, the bit new-line sets.
  const auto marks = [](const Cell* b) {
    std::string s;
    for (i32 k = 0; k < block::length_from_head(b); ++k) {
      s += (block::abs_cell_at(b, k)->header & 0x40000000) ? '1' : '0';
    }
    return s;
  };
  Cell* b = code({i(0), i(1), i(2), i(3), i(4)});
  eval(code({pth({w("new-line"), w("all")}), *b, logic(true)}));
  EXPECT_EQ(marks(b), "11111");
  // /skip 2 writes the flag at every second cell from the position and its opposite on the cells
  // between, so true turns 11111 into 10101 and false then gives 01010.
  eval(code({pth({w("new-line"), w("skip")}), *b, logic(true), i(2)}));
  EXPECT_EQ(marks(b), "10101");
  eval(code({pth({w("new-line"), w("skip")}), *b, logic(false), i(2)}));
  EXPECT_EQ(marks(b), "01010");
  // A block value whose index (data1) is 2: without refinements only that cell is marked, 01010
  // becoming 01110.
  Cell at2 = *b;
  at2.data1 = 2;
  eval(code({w("new-line"), at2, logic(true)}));
  EXPECT_EQ(marks(b), "01110");
  EXPECT_EQ(run(code({w("new-line?"), at2})), "true");
  // Index 5 is the tail of the five-cell block, where no cell carries a mark.
  Cell tail = *b;
  tail.data1 = 5;
  EXPECT_EQ(run(code({w("new-line?"), tail})), "false");
  // A skip size of 0 is out of range.
  EXPECT_TRUE(raises([&] { eval(code({pth({w("new-line"), w("skip")}), *b, logic(true), i(0)})); },
                     ErrorCategory::script, script_error::out_of_range));
}

TEST_F(WordNatives, AsRetypesWithinTheClass) {
  // The string is retyped to file! so as has another type of the same class to convert from.
  Cell* s = str("a/b");
  s->header = TYPE_FILE;
  const Cell r = eval(code({w("as"), Cell{TYPE_DATATYPE, TYPE_STRING, 0, 0}, *s}));
  EXPECT_EQ(type_of(&r), TYPE_STRING);
  // as keeps the series: only the type changes and data2 stays the same.
  EXPECT_EQ(r.data2, s->data2);
  // An empty block stands for the target type here, turning a lit-path into a block.
  const Cell p = eval(code({w("as"), blkv({}), *code({w("a"), w("b")}, TYPE_LIT_PATH)}));
  EXPECT_EQ(type_of(&p), TYPE_BLOCK);
  // A string cannot become a block, the two types being of different classes.
  EXPECT_TRUE(raises(
      [] {
        eval(code({w("as"), Cell{TYPE_DATATYPE, TYPE_BLOCK, 0, 0}, *str("x")}));
      },
      ErrorCategory::script, script_error::not_same_class));
}

TEST_F(WordNatives, StatsCountsWhatIsInUse) {
  const Cell before = eval(code({w("stats")}));
  ASSERT_EQ(type_of(&before), TYPE_INTEGER);
  // A 20000-cell block is allocated so the in-use count must rise.
  Cell* big = block::push_only_star(20000);
  (void)big;
  const Cell after = eval(code({w("stats")}));
  EXPECT_GT(after.data2, before.data2);
  // stats/info answers a five-entry block; the checks expect its first entry to be a block of
  // nodes whose first node carries the header bit 0x40000000 and molds 10000 as its third value,
  // the third entry to be empty and the fourth an integer.
  const Cell info = eval(code({pth({w("stats"), w("info")})}));
  ASSERT_EQ(block::length_from_head(&info), 5);
  const Cell nodes = *block::abs_cell_at(&info, 0);
  ASSERT_GE(block::length_from_head(&nodes), 1);
  const Cell first = *block::abs_cell_at(&nodes, 0);
  EXPECT_NE(first.header & 0x40000000, 0u);
  EXPECT_EQ(mold(*block::abs_cell_at(&first, 2)), "10000");
  const Cell bigs = *block::abs_cell_at(&info, 2);
  EXPECT_EQ(block::length_from_head(&bigs), 0);
  EXPECT_EQ(type_of(block::abs_cell_at(&info, 3)), TYPE_INTEGER);
}

}  // namespace
}  // namespace zel::test
