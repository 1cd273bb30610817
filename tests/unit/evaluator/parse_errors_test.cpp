// PARSE errors: the reports of bad rules, the refused /part values, the stack limit for deep
// and cyclic rules, and the parse stacks left clean after every error.
#include <string>
#include <vector>

#include "datatypes/float.h"
#include "datatypes/integer.h"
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

TEST_F(ParseErrors, ReportsOfBadRules) {
  struct Bad {
    const char* code;
    const char* line;
  };
  const std::vector<Bad> cases = {
      {"parse \"abc\" [integer!]",
       "*** Script Error: PARSE - matching by datatype not supported for any-string! input"},
      {"parse \"a\" [-1 \"a\"]", "*** Script Error: value out of range: -1"},
      {"parse \"a\" [2 1 \"a\"]", "*** Script Error: PARSE - invalid rule or usage of rule: 2"},
      {"parse \"a\" [skip 2]", "*** Script Error: PARSE - invalid rule or usage of rule: 2"},
      {"parse \"a\" [any]", "*** Script Error: PARSE - unexpected end of rule after: any"},
      {"parse \"a\" [to]", "*** Script Error: PARSE - unexpected end of rule after: to"},
      {"parse \"a\" [copy x]", "*** Script Error: PARSE - unexpected end of rule after: copy"},
      {"s: copy \"\" parse \"a\" [collect into s]",
       "*** Script Error: PARSE - unexpected end of rule after: collect"},
      {"parse \"a\" [collect [keep pick]]",
       "*** Script Error: PARSE - unexpected end of rule after: keep"},
      {"parse \"a\" [into [skip]]",
       "*** Script Error: PARSE - input must be of any-block! type: \"a\""},
      {"parse \"a\" [nothing-here]",
       "*** Script Error: PARSE - invalid rule or usage of rule: nothing-here"},
      {"parse \"a\" [a/b]", "*** Script Error: PARSE - invalid rule or usage of rule: a/b"},
      {"parse \"a\" [insert nothing-here]", "*** Script Error: nothing-here has no value"},
      {"parse \"a\" [keep skip]",
       "*** Script Error: PARSE - KEEP is used without a wrapping COLLECT"},
      {"s: \"a\" parse s [collect into s [keep skip]]",
       "*** Script Error: PARSE - COLLECT INTO/AFTER invalid series! argument"},
      {"n: 1 parse \"a\" [collect into n [keep skip]]",
       "*** Script Error: PARSE - COLLECT INTO/AFTER expects a series! of compatible datatype"},
      {"b: copy [] parse \"a\" [collect into b [keep skip]] s: \"\" parse [1] [collect into s "
       "[keep skip]]",
       "*** Script Error: PARSE - COLLECT INTO/AFTER expects a series! of compatible datatype"},
      {"z: \"zz\" parse \"ab\" [:z]",
       "*** Script Error: PARSE - get-word refers to a different series! :z"},
  };
  for (const Bad& c : cases) {
    EXPECT_EQ(error_line(c.code), c.line) << c.code;
    expect_clean();
  }
}

TEST_F(ParseErrors, PartValuesOtherThanLengthsAndPositionsAreRefused) {
  Cell length{};
  float_::make_at(&length, 1.5);
  EXPECT_TRUE(raises([&] { run_parse(*str("ab"), "", false, &length); }, ErrorCategory::script,
                     script_error::invalid_refine_arg));
  const Cell other = *str("ab");
  EXPECT_TRUE(raises([&] { run_parse(*str("ab"), "", false, &other); }, ErrorCategory::script,
                     script_error::invalid_refine_arg));
}

TEST_F(ParseErrors, DeepAndCyclicRulesEndInTheStackLimit) {
  // 4000 nested blocks need 12000 rule-stack cells.
  Cell* rule = rules("\"a\"");
  for (int i = 0; i < 4000; ++i) {
    Cell* outer = block::push_only_star(1);
    block::append_cell(outer, rule);
    rule = outer;
  }
  define("deep", *rule);
  EXPECT_EQ(error_line("parse \"a\" [deep]"), "*** Script Error: PARSE - stack limit reached");
  expect_clean();
  // r: [r] refers to itself.
  Cell* cyclic = rules("r");
  define("r", *cyclic);
  EXPECT_EQ(error_line("parse \"a\" [r]"), "*** Script Error: PARSE - stack limit reached");
  expect_clean();
  // 3000 levels fit.
  rule = rules("\"a\"");
  for (int i = 0; i < 3000; ++i) {
    Cell* outer = block::push_only_star(1);
    block::append_cell(outer, rule);
    rule = outer;
  }
  define("fits", *rule);
  EXPECT_EQ(mold(run_code("parse \"a\" [fits]")), "true");
}

TEST_F(ParseErrors, ExitsAndNestedRunsLeaveTheStacksClean) {
  EXPECT_EQ(mold(run_code("parse \"ab\" [\"a\" (inner: parse [x y] ['x 'y]) \"b\"]")), "true");
  EXPECT_EQ(mold(value_of("inner")), "true");
  expect_clean();
  run_code("n: 0 loop 3 [n: n + 1 parse \"a\" [(break) \"a\"]]");
  EXPECT_EQ(mold(value_of("n")), "1");
  expect_clean();
  EXPECT_EQ(error_line("parse \"a\" [some [\"a\" (parse \"b\" [any])]]"),
            "*** Script Error: PARSE - unexpected end of rule after: any");
  expect_clean();
}

}  // namespace
}  // namespace zel::test
