// The parse stacks left clean after every kind of PARSE error, after the stack limit of deep
// and cyclic rules, and after exits and nested runs. The errors' ids and reports are in the
// script tables of tests/zel/parse/.
#include <string>
#include <vector>

#include "parse_fixture.h"

namespace zel::test {
namespace {

class ParseErrors : public Parse {
 protected:
  void expect_clean() {
    EXPECT_EQ(parse::rule_count(), 0);
    EXPECT_EQ(parse::input_count(), 0);
  }
};

TEST_F(ParseErrors, EveryBadRuleLeavesTheStacksClean) {
  const std::vector<const char*> cases = {
      "parse \"abc\" [integer!]",
      "parse \"a\" [-1 \"a\"]",
      "parse \"a\" [2 1 \"a\"]",
      "parse \"a\" [skip 2]",
      "parse \"a\" [any]",
      "parse \"a\" [to]",
      "parse \"a\" [copy x]",
      "s: copy \"\" parse \"a\" [collect into s]",
      "parse \"a\" [collect [keep pick]]",
      "parse \"a\" [into [skip]]",
      "parse \"a\" [nothing-here]",
      "parse \"a\" [a/b]",
      "parse \"a\" [insert nothing-here]",
      "parse \"a\" [keep skip]",
      "s: \"a\" parse s [collect into s [keep skip]]",
      "n: 1 parse \"a\" [collect into n [keep skip]]",
      "b: copy [] parse \"a\" [collect into b [keep skip]] s: \"\" parse [1] [collect into s "
      "[keep skip]]",
      "z: \"zz\" parse \"ab\" [:z]",
  };
  for (const char* code : cases) {
    EXPECT_NE(error_line(code), "") << code;
    expect_clean();
  }
}

TEST_F(ParseErrors, TheStackLimitLeavesTheStacksClean) {
  // 4000 nested blocks need 12000 rule-stack cells.
  Cell* rule = rules("\"a\"");
  for (int i = 0; i < 4000; ++i) {
    Cell* outer = block::push_only_star(1);
    block::append_cell(outer, rule);
    rule = outer;
  }
  define("deep", *rule);
  EXPECT_NE(error_line("parse \"a\" [deep]"), "");
  expect_clean();
  // r: [r] refers to itself.
  Cell* cyclic = rules("r");
  define("r", *cyclic);
  EXPECT_NE(error_line("parse \"a\" [r]"), "");
  expect_clean();
}

TEST_F(ParseErrors, ExitsAndNestedRunsLeaveTheStacksClean) {
  run_code("parse \"ab\" [\"a\" (inner: parse [x y] ['x 'y]) \"b\"]");
  expect_clean();
  run_code("loop 3 [parse \"a\" [(break) \"a\"]]");
  expect_clean();
  EXPECT_NE(error_line("parse \"a\" [some [\"a\" (parse \"b\" [any])]]"), "");
  expect_clean();
}

}  // namespace
}  // namespace zel::test
