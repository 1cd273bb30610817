// parse/trace: the parse stacks left clean when the callback stops the run, runs PARSE itself or
// raises an error. The events and answers a callback sees are in tests/zel/parse/trace-test.zel.
#include "parse_fixture.h"

namespace zel::test {
namespace {

class ParseTrace : public Parse {
 protected:
  void expect_clean() {
    EXPECT_EQ(parse::rule_count(), 0);
    EXPECT_EQ(parse::input_count(), 0);
  }
};

TEST_F(ParseTrace, StoppingNestingAndFailingCallbacksLeaveTheStacksClean) {
  const char* const cases[] = {
      "parse/trace \"abc\" [\"x\"] func [event match? rule input stack] [false]",
      "parse/trace [a b] ['a 'b] func [event match? rule input stack] [parse \"b\" [\"b\"] true]",
      "parse/trace \"a\" [\"a\"] func [event match? rule input stack] [nothing-here]",
  };
  for (const char* code : cases) {
    run_code("try [" + std::string(code) + "]");
    expect_clean();
  }
}

}  // namespace
}  // namespace zel::test
