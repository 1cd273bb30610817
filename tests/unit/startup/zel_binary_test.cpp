// The zel executable run on script files: what it writes and the status it ends with.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/unit/zel_process.h"

namespace {

using zel::test::Outcome;

class ZelBinary : public ::testing::Test {
 protected:
  std::string write_script(const std::string& name, const std::string& text) {
    return folder_.write(name, text);
  }

  // Runs zel with the arguments in the test's folder, with an empty standard input.
  Outcome run(const std::vector<std::string>& args) {
    return zel::test::run_zel(args, folder_.path());
  }

  zel::test::TempFolder folder_;
  const std::string& dir_ = folder_.path();
};

TEST_F(ZelBinary, NoScriptAndNoInputPrintsTheBannerAndEndsWithZero) {
  const Outcome r = run({});
  EXPECT_EQ(r.output, "--== Zel 0.1.0 ==-- \nType HELP for starting information. \n\n");
  EXPECT_EQ(r.status, 0);
}

TEST_F(ZelBinary, ScriptRunsAfterItsHeaderWithTheBootEnvironment) {
  write_script("s.zel",
               "Zel [Title: \"test\"]\n"
               "print system/platform\n"
               "print mold system/options/args\n"
               "print either 1 + 2 = 3 [\"sum\"] [\"no sum\"]\n");
  const Outcome r = run({"--catch", "s.zel", "x y"});
  EXPECT_EQ(r.output, "Linux\n[\"x y\"]\nsum\n");
  EXPECT_EQ(r.status, 0);
}

TEST_F(ZelBinary, ScriptArgumentsArriveAsGivenWhateverTheyHold) {
  write_script("a.zel", "Zel []\nforeach a system/options/args [print mold a]\n");
  const Outcome r = run({"a.zel", "a\" b", "", "c\"", "\"d\"", "e\tf"});
  EXPECT_EQ(r.output, "{a\" b}\n\"\"\n{c\"}\n{\"d\"}\n\"e^-f\"\n");
  EXPECT_EQ(r.status, 0);
}

TEST_F(ZelBinary, FailingScripts) {
  struct Case {
    const char* text;  // null: the script file does not exist
    int status;
    const char* output_start;
  };
  const Case cases[] = {
      {"Zel []\nprint \"before\"\nundefined-word-here\nprint \"not reached\"\n", 1,
       "before\n*** Script Error: undefined-word-here has no value\n"},
      {"Zel []\nx: [1 2\n", 1, "*** Syntax Error: "},
      {"Zel []\nf: func [n] [f n + 1]\nf 1\n", 1, "*** Internal Error: stack overflow\n"},
      {nullptr, 1, "*** Access Error: cannot open: "},
      // the report itself cannot be formed (its near holds a date, the month names are
      // broken): a plain report naming category and id, and the usual status
      {"Zel []\nsystem/locale/months: 5\nx: form 1-Jan-2020\n", 1,
       "*** Error: script invalid-months (the full report could not be formed)\n"},
  };
  for (const Case& c : cases) {
    if (c.text) write_script("bad.zel", c.text);
    const Outcome r = run({c.text ? "bad.zel" : "missing.zel"});
    EXPECT_EQ(r.status, c.status) << r.output;
    EXPECT_EQ(r.output.rfind(c.output_start, 0), 0u) << r.output;
    EXPECT_EQ(r.output.find("\nnot reached\n"), std::string::npos);
  }
}

}  // namespace
