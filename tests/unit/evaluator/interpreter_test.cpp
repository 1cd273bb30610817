// The interpreter: expressions, infix chaining, set-words, parens, refinements, argument
// errors, and the natives that choose what to evaluate.
#include "eval_fixture.h"

namespace zel::test {
namespace {

using Interpreter = Eval;

i32 int_of(const Cell& c) { return static_cast<i32>(c.data2); }

TEST_F(Interpreter, InfixChainsLeftToRightWithoutPrecedence) {
  struct Case {
    std::initializer_list<Cell> code;
    i32 expected;
  };
  const Case cases[] = {
      {{i(1), w("+"), i(2), w("*"), i(3)}, 9},
      {{i(10), w("-"), i(4), w("-"), i(3)}, 3},
      {{w("add"), i(1), i(2), w("*"), i(5)}, 11},  // an argument takes an infix expression
      {{i(2), w("*"), code({i(1), w("+"), i(1)}, TYPE_PAREN)[0], w("+"), i(1)}, 5},
      {{sw("x"), i(4), w("x"), w("*"), w("x")}, 16},
  };
  for (const Case& c : cases) {
    Cell* b = code(c.code);
    const Cell r = eval(b);
    ASSERT_EQ(type_of(&r), TYPE_INTEGER);
    EXPECT_EQ(int_of(r), c.expected);
  }
}

TEST_F(Interpreter, OnlyTheLastExpressionSurvivesAndEmptyIsUnset) {
  EXPECT_EQ(int_of(eval(code({i(1), i(2), i(3)}))), 3);
  const Cell empty = eval(code({}));
  EXPECT_EQ(type_of(&empty), TYPE_UNSET);
  Cell* b = code({i(1), w("+"), i(1), i(7)});
  const i32 before = stack::size();
  eval(b);
  EXPECT_EQ(stack::size(), before);
}

TEST_F(Interpreter, WordsLitWordsAndGetWords) {
  Cell r = eval(code({lw("foo")}));
  EXPECT_EQ(type_of(&r), TYPE_WORD);
  r = eval(code({gw("add")}));
  EXPECT_EQ(type_of(&r), TYPE_ACTION);
  r = eval(code({sw("a"), sw("b"), i(5), w("b")}));
  EXPECT_EQ(int_of(r), 5);
  EXPECT_EQ(int_of(read(global("a"))), 5);
}

TEST_F(Interpreter, EvaluationErrors) {
  EXPECT_TRUE(raises([] { eval(code({w("undefined-thing")})); }, ErrorCategory::script,
                     script_error::no_value));
  EXPECT_TRUE(raises([] { eval(code({i(1), sw("x")})); }, ErrorCategory::script,
                     script_error::need_value));
  EXPECT_TRUE(raises([] { eval(code({sw("x"), code({}, TYPE_PAREN)[0]})); },
                     ErrorCategory::script, script_error::need_value));
  EXPECT_TRUE(raises(
      [] {
        eval(code({w("+"), i(1)}));
      },
      ErrorCategory::script, script_error::no_op_arg));
  EXPECT_TRUE(raises(
      [] {
        eval(code({w("add"), i(1)}));
      },
      ErrorCategory::script, script_error::no_arg));
  EXPECT_TRUE(raises([] { eval(code({w("copy"), i(1)})); }, ErrorCategory::script,
                     script_error::expect_arg));
}

Cell path(std::initializer_list<Cell> elements) {
  return Cell{TYPE_PATH, 0, code(elements)->data2, 0};
}

TEST_F(Interpreter, RefinementsWithAndWithoutArguments) {
  assign(global("b"), *code({i(1), i(2), i(3), i(4)}));
  struct Case {
    std::initializer_list<Cell> code;
    i32 length;
  };
  const Case cases[] = {
      {{w("copy"), w("b")}, 4},
      {{path({w("copy"), w("part")}), w("b"), i(2)}, 2},
      {{path({w("copy"), w("deep"), w("part")}), w("b"), i(1), w("+"), i(2)}, 3},
      {{path({w("copy"), w("part"), w("deep")}), w("b"), i(1)}, 1},
  };
  for (const Case& c : cases) {
    const Cell r = eval(code(c.code));
    ASSERT_EQ(type_of(&r), TYPE_BLOCK);
    EXPECT_EQ(block::length_from_head(&r), c.length);
  }
  EXPECT_TRUE(raises(
      [] {
        eval(code({path({w("copy"), w("part"), w("part")}), w("b"), i(1), i(1)}));
      },
      ErrorCategory::script, script_error::dup_refine));
  EXPECT_TRUE(raises(
      [] {
        eval(code({path({w("copy"), w("nothing")}), w("b")}));
      },
      ErrorCategory::script, script_error::no_refine));
  EXPECT_TRUE(raises([] { eval(code({path({w("copy"), w("part")}), w("b"), lw("x")})); },
                     ErrorCategory::script, script_error::expect_arg));
}

TEST_F(Interpreter, SwitchAndCase) {
  Cell* cases = code({i(1), *code({i(10)}), integer(2), *code({i(20)})});
  EXPECT_EQ(int_of(eval(code({w("switch"), i(2), *cases}))), 20);
  const Cell r = eval(code({w("switch"), i(3), *cases}));
  EXPECT_EQ(type_of(&r), TYPE_NONE);
  Cell* c = code({constants::false_value, *code({i(1)}), constants::true_value, *code({i(2)}),
                  constants::true_value, *code({i(3)})});
  EXPECT_EQ(int_of(eval(code({w("case"), *c}))), 2);
  const Cell all = Cell{TYPE_PATH, 0, code({w("case"), w("all")})->data2, 0};
  EXPECT_EQ(int_of(eval(code({all, *c}))), 3);
  Cell* dangling = code({constants::true_value});
  EXPECT_TRUE(raises(
      [&] {
        eval(code({w("case"), *dangling}));
      },
      ErrorCategory::script, script_error::need_value));
}

TEST_F(Interpreter, GetSetAndValue) {
  eval(code({w("set"), lw("v"), i(42)}));
  EXPECT_EQ(int_of(eval(code({w("get"), lw("v")}))), 42);
  Cell r = eval(code({w("value?"), lw("v")}));
  EXPECT_EQ(r.data1, 1u);
  r = eval(code({w("value?"), lw("never-set")}));
  EXPECT_EQ(r.data1, 0u);
  EXPECT_TRUE(raises([] { eval(code({w("get"), lw("never-set")})); }, ErrorCategory::script,
                     script_error::no_value));
  eval(code({w("set"), *code({w("p"), w("q"), w("s")}), *code({i(1), i(2)})}));
  EXPECT_EQ(int_of(read(global("q"))), 2);
  const Cell s = read(global("s"));
  EXPECT_EQ(type_of(&s), TYPE_NONE);
}

TEST_F(Interpreter, DoNextStepsOneExpression) {
  assign(global("code"), *code({i(1), w("+"), i(2), i(10)}));
  const Cell next{TYPE_PATH, 0, code({w("do"), w("next")})->data2, 0};
  EXPECT_EQ(int_of(eval(code({next, w("code"), lw("pos")}))), 3);
  Cell pos = read(global("pos"));
  EXPECT_EQ(pos.data1, 3u);
  assign(global("code"), pos);
  EXPECT_EQ(int_of(eval(code({next, w("code"), lw("pos")}))), 10);
  assign(global("code"), read(global("pos")));
  const Cell at_tail = eval(code({next, w("code"), lw("pos")}));
  EXPECT_EQ(type_of(&at_tail), TYPE_UNSET);
  EXPECT_EQ(read(global("pos")).data1, 4u);
}

TEST_F(Interpreter, SystemIssuesBeforeABlockNeedCompilation) {
  const Cell issue = word("system", TYPE_ISSUE);
  EXPECT_TRUE(raises(
      [&] {
        eval(code({issue, *code({})}));
      },
      ErrorCategory::internal, internal_error::zel_system));
  EXPECT_EQ(type_of(&(const Cell&)eval(code({issue}))), TYPE_ISSUE);
}

TEST_F(Interpreter, DoEvaluatesBlocksAndReturnsFunctionValues) {
  EXPECT_EQ(int_of(eval(code({w("do"), *code({i(1), w("+"), i(1)})}))), 2);
  const Cell r = eval(code({w("do"), gw("add")}));
  EXPECT_EQ(type_of(&r), TYPE_ACTION);
}

}  // namespace
}  // namespace zel::test
