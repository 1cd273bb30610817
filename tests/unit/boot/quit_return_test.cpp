// quit-return run in the real binary: the status it ends the process with (its low 8 bits, 255
// for a failure whose low byte is 0) and the output printed before it, which must not be lost.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/unit/zel_process.h"

namespace {

using zel::test::Outcome;

// Runs zel on a script written to a temporary folder.
Outcome run_script(const std::string& body) {
  const zel::test::TempFolder folder;
  folder.write("s.zel", "Zel []\n" + body + "\n");
  return zel::test::run_zel({"s.zel"}, folder.path());
}

TEST(QuitReturn, EndsWithTheStatusLow8BitsNeverAFalseSuccess) {
  const struct {
    const char* script;
    int status;
  } cases[] = {
      {"quit-return 0", 0},
      {"quit-return 3", 3},
      {"quit-return 255", 255},
      {"quit-return 300", 44},
      {"quit-return -2", 254},
      // a failure whose low byte is 0 must not read as success
      {"quit-return 256", 255},
      {"quit-return 512", 255},
      {"quit-return -256", 255},
      {"quit-return 7 print \"not reached\"", 7},
  };
  for (const auto& c : cases) {
    const Outcome r = run_script(c.script);
    EXPECT_EQ(r.status, c.status) << c.script;
    EXPECT_EQ(r.output, "") << c.script;
  }
}

TEST(QuitReturn, OutputPrintedBeforeReachesTheReader) {
  const Outcome r = run_script("prin \"partial\" write-stdout \" line\" quit-return 5");
  EXPECT_EQ(r.status, 5);
  EXPECT_EQ(r.output, "partial line");
}

}  // namespace
