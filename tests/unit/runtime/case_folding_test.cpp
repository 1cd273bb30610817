#include "runtime/case_folding.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace zel {
namespace {

class CaseFolding : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { case_::init(); }
};

struct CaseCase {
  i32 cp;
  bool upper;
  i32 expected;
};

TEST_F(CaseFolding, CounterpartsFromFullUnconditionalMappings) {
  const CaseCase cases[] = {
      {0x61, true, 0x41},       {0x41, true, 0x41},       {0x41, false, 0x61},
      {0xDF, true, 0x53},       {0x1E9E, false, 0xDF},    {0x130, false, 0x69},
      {0x149, true, 0x2BC},     {0x1F0, true, 0x4A},      {0x1F80, true, 0x1F08},
      {0x1C5, true, 0x1C4},     {0x1C5, false, 0x1C6},    {0xFF, true, 0x178},
      {0xFF5A, true, 0xFF3A},   {0xFF3A, false, 0xFF5A},  {0x10D0, true, 0x1C90},
      {0x1E922, true, 0x1E900}, {0x1E943, true, 0x1E921}, {0x1E944, true, 0x1E944},
      {0x10400, false, 0x10428}, {0x10428, true, 0x10400}, {0x103FF, false, 0x103FF},
      // Added after Unicode 11.0: no counterpart here.
      {0x10570, true, 0x10570}, {0x10570, false, 0x10570}, {0x10597, false, 0x10597},
      // Outside the code point range.
      {-1, true, -1},           {0x110000, false, 0x110000}, {0x7FFFFFFF, true, 0x7FFFFFFF},
  };
  for (const CaseCase& c : cases) {
    EXPECT_EQ(case_::change(c.cp, c.upper), c.expected)
        << std::hex << c.cp << (c.upper ? " up" : " down");
  }
}

// --- Cross-check with the character database files of the installed system ---------------
// Those are of a later Unicode version, so only code points that both the mapping source and
// its counterpart had in 11.0 are compared; every other code point must map to itself here.

const std::filesystem::path kUcd = "/usr/share/unicode";

std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  std::stringstream ss(line.substr(0, line.find('#')));
  for (std::string f; std::getline(ss, f, ';');) {
    const auto b = f.find_first_not_of(' ');
    const auto e = f.find_last_not_of(' ');
    out.push_back(b == std::string::npos ? "" : f.substr(b, e - b + 1));
  }
  return out;
}

template <class F> void each_record(const std::string& file, F&& f) {
  std::ifstream in(kUcd / file);
  for (std::string line; std::getline(in, line);) {
    const auto fs = fields(line);
    if (fs.size() >= 2 && !fs[0].empty()) f(fs);
  }
}

i32 hex(const std::string& s) { return static_cast<i32>(std::stoul(s, nullptr, 16)); }

// True for every code point assigned by Unicode 11.0 at the latest.
std::vector<bool> assigned_by_11() {
  std::vector<bool> out(0x110000);
  each_record("DerivedAge.txt", [&](const std::vector<std::string>& fs) {
    const auto dots = fs[0].find("..");
    const i32 first = hex(fs[0].substr(0, dots));
    const i32 last = dots == std::string::npos ? first : hex(fs[0].substr(dots + 2));
    const int major = std::stoi(fs[1]);
    const int minor = std::stoi(fs[1].substr(fs[1].find('.') + 1));
    if (major < 11 || (major == 11 && minor == 0))
      for (i32 c = first; c <= last; ++c) out[c] = true;
  });
  return out;
}

// The counterpart of every code point that has one, by the later version's rule.
std::map<i32, i32> reference(bool upper) {
  std::map<i32, i32> out;
  each_record("UnicodeData.txt", [&](const std::vector<std::string>& fs) {
    const std::string& to = fs[upper ? 12 : 13];
    if (fs.size() > 13 && !to.empty()) out[hex(fs[0])] = hex(to);
  });
  each_record("SpecialCasing.txt", [&](const std::vector<std::string>& fs) {
    const bool conditional = fs.size() > 4 && !fs[4].empty();
    if (fs.size() >= 4 && !conditional) out[hex(fs[0])] = hex(fs[upper ? 3 : 1]);
  });
  return out;
}

TEST_F(CaseFolding, AgreesWithLaterDatabaseOnCodePointsOf11) {
  if (!std::filesystem::exists(kUcd / "DerivedAge.txt"))
    GTEST_SKIP() << "the character database files are not installed (package unicode-data)";
  const std::vector<bool> old = assigned_by_11();
  for (const bool upper : {true, false}) {
    const std::map<i32, i32> ref = reference(upper);
    int pairs = 0;
    for (i32 cp = 0; cp < 0x110000; ++cp) {
      const auto it = ref.find(cp);
      const bool both_old = it != ref.end() && old[cp] && old[it->second];
      const i32 expected = both_old ? it->second : cp;
      pairs += expected != cp;
      ASSERT_EQ(case_::change(cp, upper), expected) << std::hex << cp << (upper ? " up" : " down");
    }
    EXPECT_EQ(pairs, upper ? 1250 + 225 : 1158 + 225);
  }
}

}  // namespace
}  // namespace zel
