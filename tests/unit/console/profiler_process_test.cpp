// The profiler at the prompt, through a pipe: the result line, the ranked table (times by
// pattern), the sort orders, what is not counted, anonymous functions and the time of a wait.
#include <gtest/gtest.h>

#include <cctype>
#include <iomanip>
#include <regex>
#include <sstream>
#include <string>

#include "tests/unit/zel_process.h"

namespace {

constexpr const char* kBanner = "--== Zel 0.1.0 ==-- \nType HELP for starting information. \n\n";

// The pattern of a table row of a rank, a name and a count; the time column holds a time!.
std::string row(int rank, const std::string& name, int count) {
  std::ostringstream r;
  r << std::left << '#' << std::setw(3) << rank << " ";  // "#" and the rank padded to 4
  for (const char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) r << '\\';
    r << c;
  }
  r << std::setw(static_cast<int>(16 - name.size())) << "" << " \\| " << std::setw(10) << count
    << " \\| [0-9]+:[0-9]{2}:[0-9.]+ *\n";
  return r.str();
}

std::string after_banner(const std::string& input) {
  zel::test::TempFolder folder;
  const zel::test::Outcome r = zel::test::run_zel({}, folder.path(), folder.write("in.txt", input));
  EXPECT_EQ(r.output.rfind(kBanner, 0), 0u) << r.output;
  return r.output.substr(std::string(kBanner).size());
}

void expect_matches(const std::string& text, const std::string& pattern) {
  EXPECT_TRUE(std::regex_match(text, std::regex(pattern))) << text << "\ndoes not match\n"
                                                          << pattern;
}

TEST(Profiler, RanksCallsByCount) {
  expect_matches(after_banner("f: does [1]\nprofile [loop 3 [f]]\n"),
                 "== func \\[\\]\\[1\\]\n== 1 \n\n" + row(1, "f", 3) + row(2, "loop", 1));
}

TEST(Profiler, SortsByNameAndRestoresTheSortOrder) {
  expect_matches(
      after_banner("f: does [1]\nprofile/by [loop 3 [f] 1 + 2] 'name\n"
                   "print system/tools/options/profile/sort-by\n"),
      "== func \\[\\]\\[1\\]\n== 3 \n\n" + row(1, "+", 1) + row(2, "f", 3) +
          row(3, "loop", 1) + "count\n");
}

TEST(Profiler, AWaitedTimeIsCounted) {
  const std::string all = after_banner("g: does [tracing? wait 0.05]\nprofile/by [g] 'time\n");
  const std::string out = all.substr(all.find("== none"));
  // g's row comes first and its time is at least 0.05 s; the routine tracing? is not listed
  const std::regex g_row("#1   g +\\| 1 +\\| 0:00:0([0-9.]+)");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(out, m, g_row)) << out;
  EXPECT_GE(std::stod(m[1].str()), 0.05) << out;
  EXPECT_EQ(out.find("tracing?"), std::string::npos) << out;
}

TEST(Profiler, RoutinesAndTheInsideOfLibraryFunctionsAreNotListed) {
  expect_matches(after_banner("profile [tracing?]\nprofile [probe 1]\n"),
                 "== true \n\n1\n== 1 \n\n" + row(1, "probe", 1));
}

TEST(Profiler, AnonymousFunctionsAreNumberedAcrossRuns) {
  const std::string out =
      after_banner("profile [do reduce [does [1]]]\nprofile [do reduce [does [2]]]\n");
  const std::size_t first = out.find("<anon1>");
  ASSERT_NE(first, std::string::npos) << out;
  EXPECT_NE(out.find("<anon2>", first), std::string::npos) << out;
}

TEST(Profiler, ARunLeftByAnErrorClosesNoEntryOfItsCaller) {
  // `/` fails inside try: its entry is dropped, so try's own time and count stay its own
  expect_matches(after_banner("f: does [1]\nprofile/by [try [f 1 / 0] f] 'name\n"),
                 "== func \\[\\]\\[1\\]\n== 1 \n\n#1   /                \\| 1          \\| 0 +\n" +
                     row(2, "f", 2) + row(3, "try", 1));
}

TEST(Profiler, AnUnknownSortWordIsRefusedBeforeRunning) {
  const std::string out = after_banner("profile/by [print \"ran\"] 'size\n");
  EXPECT_EQ(out.rfind("*** Script Error: invalid argument: size\n", 0), 0u) << out;
  EXPECT_EQ(out.find("ran"), std::string::npos) << out;
}

}  // namespace
