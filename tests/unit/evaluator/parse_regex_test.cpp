// PARSE against Python's re.fullmatch: random rules made of literals, charsets, alternatives,
// some/any/opt and to/thru, with random inputs and the verdicts Python gave for the same
// grammar written as a non-backtracking regular expression (tools/gen_parse_regex_cases.py).
#include <fstream>
#include <sstream>
#include <string>

#include "parse_fixture.h"

namespace zel::test {
namespace {

class ParseRegex : public Parse {
 protected:
  void SetUp() override {
    Parse::SetUp();
    define("cs-ab", charset("ab"));
    define("cs-bc", charset("bc"));
    define("cs-c", charset("c"));
  }
};

TEST_F(ParseRegex, AgreesWithPythonFullmatch) {
  std::ifstream in(ZEL_SOURCE_DIR "/tests/data/parse_regex_cases.txt");
  ASSERT_TRUE(in) << "missing tests/data/parse_regex_cases.txt";
  std::string line;
  int cases = 0;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string input;
    std::string rule_text;
    std::string expected;
    std::getline(fields, input, '\t');
    std::getline(fields, rule_text, '\t');
    std::getline(fields, expected, '\t');
    Cell* top = stack::record.top;
    EXPECT_EQ(parses(*str(input), rule_text), expected == "1")
        << "parse \"" << input << "\" [" << rule_text << "]";
    stack::record.top = top;
    ++cases;
  }
  EXPECT_GT(cases, 0);
}

}  // namespace
}  // namespace zel::test
