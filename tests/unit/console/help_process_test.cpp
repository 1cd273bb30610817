// Help and about at the prompt: the real zel binary fed through a pipe prints the usage page,
// one-line answers, sources and the version report exactly.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/unit/zel_process.h"

namespace {

// The banner the console prints before reading any input; each line ends in a space before its
// newline, and every test cuts exactly this text off the front of the output.
constexpr const char* kBanner = "--== Zel 0.1.0 ==-- \nType HELP for starting information. \n\n";

// Each call of after_banner starts a fresh zel process in this test's folder, so lines that depend
// on one another must be fed in a single input.
class Help : public ::testing::Test {
 protected:
  // The output after the banner for the given input.
  std::string after_banner(const std::string& input) {
    const zel::test::Outcome r =
        zel::test::run_zel({}, folder_.path(), folder_.write("stdin.txt", input));
    // Every input here ends normally, so the process must exit with status 0. Also, rfind from
    // offset 0 finds the banner only when it is the output's prefix.
    EXPECT_EQ(r.status, 0) << input;
    EXPECT_EQ(r.output.rfind(kBanner, 0), 0u) << r.output;
    return r.output.substr(std::string(kBanner).size());
  }

  zel::test::TempFolder folder_;
};

TEST_F(Help, HelpPrintsTheUsagePage) {
  const std::string usage =
      zel::test::read_file(ZEL_SOURCE_DIR "/tests/zel/console/help-pages/usage.txt");
  // The page file must end in a newline and a tab. The console's own closing newline is then
  // appended to it in the expected text below.
  ASSERT_EQ(usage.substr(usage.size() - 2), "\n\t");
  EXPECT_EQ(after_banner("help\n"), usage + "\n");
  EXPECT_EQ(after_banner("?\n"), usage + "\n");
}

TEST_F(Help, OneLineAnswers) {
  struct Case {
    const char* input;
    const char* output;
  } cases[] = {
      {"? 3\n", "3 is an integer! value.\n\n"},
      {"b: [1 2 3] ? b\n", "B is a block! value.  length: 3  [1 2 3]\n\n"},
      {"? zzqq\n", "No matching values were found in the global context.\n\n"},
      {"source append\n", "APPEND is an action! value, so source is not available.\n"},
      {"source zzqq\n", "ZZQQ is an unset! value, so source is not available.\n"},
      {"f: func [x] [x + 1] source f\n", "f: func [x][x + 1]\n"},
      {"source os-info\n",
       "; OS-INFO is a routine! value; its body is Zel/System code.\nos-info: routine [\n"
       "    {Returns an object describing the operating system: name, arch, version and "
       "build}\n][os-info]\n"},
  };
  // One process answers them all, in order.
  std::string input;
  std::string output;
  // Inputs and expected answers are joined in table order, and the output must equal their
  // concatenation exactly, so an answer out of place fails.
  for (const Case& c : cases) {
    input += c.input;
    output += c.output;
  }
  EXPECT_EQ(after_banner(input), output);
}

TEST_F(Help, AboutWithAndWithoutBuildInformation) {
  // The expected text has no line for this assignment, so the trailing () keeps the console from
  // printing a result. about then shows the date as set and only the start of the commit,
  // "#{012345".
  const std::string set_git =
      "system/build/git: make object! [branch: \"main\" tag: \"v1\" ahead: 3 "
      "date: 1-Jan-2026/10:00:00+01:00 commit: #{0123456789ABCDEF0123456789ABCDEF01234567}] "
      "()\n";
  const std::string line = "Zel 0.1.0 for Linux built 1-Jan-2026/10:00:00+01:00 commit #{012345\n";
  EXPECT_EQ(after_banner(set_git + "about\n"), line);
  // The text is printed whether the clipboard takes it or not.
  EXPECT_EQ(after_banner(set_git + "about/cc\n"), line);

  const std::string report = after_banner(set_git + "about/debug\n");
  // The debug report gives the date in another form: 10:00:00+01:00 less its one-hour zone is
  // 9:00:00, with no zone. Platform fields depend on the host, so only their shape is matched.
  const std::regex report_form(
      "----------- ZEL & PLATFORM VERSION -----------\n"
      "ZEL: \\[ branch: \"main\" tag: \"v1\" ahead: 3 date: 1-Jan-2026/9:00:00 "
      "commit: #\\{0123456789ABCDEF0123456789ABCDEF01234567\\} \\]\n"
      "PLATFORM: \\[ name: \"[^\"\n]*\" OS: 'Linux arch: '[^ ]+ version: [^ ]+ build: [^ ]+ \\]\n"
      "-{44}\n");
  EXPECT_TRUE(std::regex_match(report, report_form)) << report;

  const std::string no_git = "system/build/git/commit: none ()\n";
  EXPECT_EQ(after_banner(no_git + "about/debug\n"),
            "Looks like this Zel binary has been built from source.\n"
            "Please download latest build from our website:\n"
            "\n"
            "and try your code on it before submitting an issue.\n");
  // This process never sets the git object, so the build date is not fixed by the input and only
  // its shape is checked, as in 1-Jan-2026/10:00:00.
  const std::regex plain("Zel 0\\.1\\.0 for Linux built \\d+-[A-Z][a-z]{2}-\\d{4}/[\\d:]+\n");
  const std::string about = after_banner(no_git + "about\n");
  EXPECT_TRUE(std::regex_match(about, plain)) << about;
}

}  // namespace
