// PARSE under a collection at every allocation: the input, the rule blocks, the parse stacks,
// the collect targets and the captured values must all survive being moved.
#include "parse_fixture.h"

namespace zel::test {
namespace {

class ParseCollector : public ParseCore {
 protected:
  void SetUp() override {
    ParseCore::SetUp();
    collector::state.stress = true;
  }
  void TearDown() override {
    collector::state.stress = false;
    ParseCore::TearDown();
  }
};

TEST_F(ParseCollector, CapturesAndChangesSurviveCollections) {
  const u32 cycles = collector::state.stats.cycles;
  Cell* s = str("key=value;other=thing;");
  define("name-char", charset("abcdefghijklmnopqrstuvwxyz"));
  const Cell r = run_parse(*s,
                           "collect [some [copy k some name-char \"=\" keep some name-char "
                           "change \";\" \"|\"]] ");
  EXPECT_EQ(mold(r), "[\"value\" \"thing\"]");
  EXPECT_EQ(text(*s), "key=value|other=thing|");
  EXPECT_EQ(mold(value_of("k")), "\"other\"");

  Cell* b = rules("a [1 2] b [3]");
  const Cell nested = run_parse(*b, "collect [some [word! into [collect [some [keep integer!]]] "
                                    "insert 0]]");
  EXPECT_EQ(mold(nested), "[[1 2] [3]]");
  EXPECT_EQ(mold(*b), "[a [1 2] 0 b [3] 0]");

  Cell* t = str("");
  define("t", *t);
  EXPECT_EQ(mold(run_parse(*str("abc"), "collect into t [some [keep skip]]")), "true");
  EXPECT_EQ(text(*t), "abc");
  EXPECT_GT(collector::state.stats.cycles, cycles);
}

}  // namespace
}  // namespace zel::test
