// parse/trace: the events a callback sees, stopping a run from the callback, local words of the
// callback, and a PARSE run inside the callback.
#include "parse_fixture.h"

namespace zel::test {
namespace {

class ParseTrace : public Parse {
 protected:
  void SetUp() override {
    Parse::SetUp();
    run_code("n: 0 events: \"\"");
  }
};

TEST_F(ParseTrace, EventsOfASimpleMatch) {
  // The callback numbers the events and keeps each one's word and match flag in its own word.
  run_code(
      "cb: func [event match? rule input stack] [n: n + 1 "
      "switch n [1 [e1: event] 2 [e2: event] 3 [e3: event m3: match?] 4 [e4: event] "
      "5 [e5: event m5: match?]] true]");
  EXPECT_EQ(mold(run_code("parse/trace \"a\" [\"a\"] :cb")), "true");
  EXPECT_EQ(mold(value_of("n")), "5");
  EXPECT_EQ(mold(value_of("e1")), "push");
  EXPECT_EQ(mold(value_of("e2")), "fetch");
  EXPECT_EQ(mold(value_of("e3")), "match");
  EXPECT_EQ(mold(value_of("m3")), "true");
  EXPECT_EQ(mold(value_of("e4")), "pop");
  EXPECT_EQ(mold(value_of("e5")), "end");
  EXPECT_EQ(mold(value_of("m5")), "true");
}

TEST_F(ParseTrace, AFalseAnswerStopsTheRunWithTheMatchFlag) {
  run_code("stop: func [event match? rule input stack] [n: n + 1 false]");
  EXPECT_EQ(mold(run_code("parse/trace \"abc\" [\"x\"] :stop")), "true");
  EXPECT_EQ(mold(value_of("n")), "1");
  EXPECT_EQ(parse::rule_count(), 0);
  EXPECT_EQ(parse::input_count(), 0);
}

TEST_F(ParseTrace, LocalsAndNestedRuns) {
  run_code(
      "cb: func [event match? rule input stack /local x] [seen: x "
      "inner: parse \"b\" [\"b\"] true]");
  EXPECT_EQ(mold(run_code("parse/trace [a b] ['a 'b] :cb")), "true");
  EXPECT_EQ(mold(value_of("seen")), "none");
  EXPECT_EQ(mold(value_of("inner")), "true");
  EXPECT_EQ(parse::rule_count(), 0);
}

TEST_F(ParseTrace, ErrorsInTheCallbackPassThrough) {
  run_code("bad: func [event match? rule input stack] [nothing-here]");
  EXPECT_EQ(error_line("parse/trace \"a\" [\"a\"] :bad"),
            "*** Script Error: nothing-here has no value");
  EXPECT_EQ(parse::rule_count(), 0);
  EXPECT_EQ(parse::input_count(), 0);
}

}  // namespace
}  // namespace zel::test
