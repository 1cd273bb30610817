// Path evaluation: integer, get-word and paren elements, set-paths into blocks, functions
// reached through paths, and the path errors.
#include "eval_fixture.h"

namespace zel::test {
namespace {

using PathEval = Eval;

// The path reuses the series of the block that code() builds, with the header set to the requested
// path type.
Cell p(std::initializer_list<Cell> elements, u32 type = TYPE_PATH) {
  return Cell{type, 0, code(elements)->data2, 0};
}
// Integer cells built here keep their value in data2.
i32 int_of(const Cell& c) { return static_cast<i32>(c.data2); }

// Elements select by 1-based position: b/2 gives 20, b/:n reads n = 3 and gives 30, b/(1 + 1)
// gives 20, and the get-path :b/1 gives 10.
TEST_F(PathEval, ElementsSelectIntoBlocks) {
  assign(global("b"), *code({i(10), i(20), i(30)}));
  assign(global("n"), i(3));
  Cell* paren = code({i(1), w("+"), i(1)}, TYPE_PAREN);
  struct Case {
    Cell path;
    i32 expected;
  };
  const Case cases[] = {
      {p({w("b"), i(2)}), 20},
      {p({w("b"), gw("n")}), 30},
      {p({w("b"), *paren}), 20},
      {p({w("b"), i(1)}, TYPE_GET_PATH), 10},
  };
  for (const Case& c : cases) EXPECT_EQ(int_of(eval(code({c.path}))), c.expected);
  // the paren is evaluated once per evaluation of the path
  assign(global("k"), i(0));
  // This paren sets k to k + 1 and answers the new k, so two paths that each use it leave k at 2.
  Cell* counting = code({sw("k"), w("k"), w("+"), i(1)}, TYPE_PAREN);
  eval(code({p({w("b"), *counting}), p({w("b"), *counting})}));
  EXPECT_EQ(int_of(read(global("k"))), 2);
}

// The set-path takes the value of the whole expression to its right, 5 * 5 = 25, stores it at b/2
// and answers it.
TEST_F(PathEval, SetPathsAssignIntoBlocks) {
  assign(global("b"), *code({i(10), i(20), i(30)}));
  const Cell r = eval(code({p({w("b"), i(2)}, TYPE_SET_PATH), i(5), w("*"), i(5)}));
  EXPECT_EQ(int_of(r), 25);
  EXPECT_EQ(int_of(eval(code({p({w("b"), i(2)})}))), 25);
  // set through the set native and a path value
  eval(code({w("set"), p({w("b"), i(3)}, TYPE_LIT_PATH), i(7)}));
  EXPECT_EQ(int_of(eval(code({p({w("b"), i(3)})}))), 7);
}

// copy/part through a path takes the refinement and its argument, giving a block of 2 items. Each
// error case raises its own id: get-path on a function, set-path on a function, an unset first
// word, a non-word first element, an empty path, and a get-word element whose word is unset.
TEST_F(PathEval, FunctionsThroughPathsAndErrors) {
  assign(global("b"), *code({i(1), i(2), i(3), i(4)}));
  const Cell r = eval(code({p({w("copy"), w("part")}), w("b"), i(2)}));
  EXPECT_EQ(block::length_from_head(&r), 2);
  EXPECT_TRUE(raises(
      [] {
        eval(code({p({w("copy"), w("part")}, TYPE_GET_PATH)}));
      },
      ErrorCategory::script, script_error::invalid_path_get));
  EXPECT_TRUE(raises(
      [] {
        eval(code({p({w("copy"), w("part")}, TYPE_SET_PATH), i(1)}));
      },
      ErrorCategory::script, script_error::invalid_path_set));
  EXPECT_TRUE(raises(
      [] {
        eval(code({p({w("never-set"), i(1)})}));
      },
      ErrorCategory::script, script_error::unset_path));
  EXPECT_TRUE(raises(
      [] {
        eval(code({p({i(1), i(1)})}));
      },
      ErrorCategory::script, script_error::word_first));
  EXPECT_TRUE(raises([] { eval(code({p({})})); }, ErrorCategory::script, script_error::empty_path));
  EXPECT_TRUE(raises([] { eval(code({p({w("b"), gw("never-set")})})); },
                     ErrorCategory::script, script_error::invalid_path));
}

}  // namespace
}  // namespace zel::test

namespace zel::test {
namespace {

using ObjectPaths = Eval;

// o holds a: 1 and b: [10 20]. A three-element set-path reaches through field b into its block,
// set fills the fields by position so b becomes 9, and a field the object lacks raises
// invalid_path.
TEST_F(ObjectPaths, ConstructSetPathsAndSet) {
  // o: construct [a: 1 b: [10 20]]
  eval(code({sw("o"), w("construct"),
             *code({word("a", TYPE_SET_WORD), i(1), word("b", TYPE_SET_WORD),
                    *code({i(10), i(20)})})}));
  // The cast binds read's result to a const reference so that type_of can take its address.
  EXPECT_EQ(type_of(&(const Cell&)read(global("o"))), TYPE_OBJECT);
  EXPECT_EQ(static_cast<i32>(eval(code({p({w("o"), word("a")})})).data2), 1);
  // o/a: 5 and o/b/2: 7 (a set-path of three elements)
  eval(code({p({w("o"), word("a")}, TYPE_SET_PATH), i(5)}));
  EXPECT_EQ(static_cast<i32>(eval(code({p({w("o"), word("a")})})).data2), 5);
  eval(code({p({w("o"), word("b"), i(2)}, TYPE_SET_PATH), i(7)}));
  EXPECT_EQ(static_cast<i32>(eval(code({p({w("o"), word("b"), i(2)})})).data2), 7);
  // set o [8 9]: positional
  eval(code({w("set"), w("o"), *code({i(8), i(9)})}));
  EXPECT_EQ(static_cast<i32>(eval(code({p({w("o"), word("b")})})).data2), 9);
  // a missing field
  EXPECT_TRUE(raises([] { eval(code({p({w("o"), word("zz")})})); }, ErrorCategory::script,
                     script_error::invalid_path));
}

}  // namespace
}  // namespace zel::test
