// Syntax errors of load mode: the error id, the datatype or expected delimiter, the near text
// and the line.
#include <gtest/gtest.h>

#include "lexer_harness.h"

namespace zel::lexer::test {
namespace {

// One load-mode input and the full error text expected from load_error for it.
struct Case {
  const char* input;
  const char* expected;
};

// Each failing input is reported by its own text, and every case is checked rather than stopping
// at the first mismatch.
void check(const Case* cases, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    EXPECT_EQ(load_error(cases[i].input), cases[i].expected) << "input: " << cases[i].input;
  }
}

TEST(LexerErrors, Delimiters) {
  // An unclosed opener is reported at its own text, such as "(b". A stray closer names the opener
  // it lacks. The near text ends at a line break, as the '"a' case shows.
  static const Case cases[] = {
      {"[a (b", "missing ) at '(b' (line 1)"},
      {"a]", "missing [ at 'a]' (line 1)"},
      {"[a)", "missing ] at '[a)' (line 1)"},
      {"x [\n[a]", "missing ] at '[' (line 2)"},
      {"{abc", "invalid string! at '{abc' (line 1)"},
      {"{a{b}", "invalid string! at '{a{b}' (line 1)"},
      {"\"abc", "invalid string! at '\"abc' (line 1)"},
      {"\"a\nb\"", "invalid string! at '\"a' (line 1)"},
      {"}", "bad-char at '}' (line 1)"},
      {"a \xFF b", "bad-char at '\xFF b' (line 1)"},
      {"#[a 1 b]", "invalid map! at '#[a 1 b]' (line 1)"},
      {"#[a 1 [b] 2]", "invalid map! at '#[a 1 [b] 2]' (line 1)"},
      {"1<2", "invalid tag! at '<2' (line 1)"},
      {"#(foo)", "malconstruct at '#(foo)' (line 1)"},
  };
  check(cases, std::size(cases));
}

TEST(LexerErrors, Paths) {
  // A bad element inside a path names only that element, as "b:1" does, while a bad path shape
  // names the whole path.
  static const Case cases[] = {
      {"a/b:1", "invalid word! at 'b:1' (line 1)"},
      {"a/ b", "invalid path! at 'a/ b' (line 1)"},
      {"'a/b:", "bad-char at ''a/b:' (line 1)"},
      {"a/", "bad-char at 'a/' (line 1)"},
      {"a/b/", "invalid path! at 'a/b/' (line 1)"},
      {"a/b}c", "invalid path! at 'a/b}c' (line 1)"},
      {"a/b\\c", "invalid path! at 'a/b\\c' (line 1)"},
  };
  check(cases, std::size(cases));
}

TEST(LexerErrors, Literals) {
  // Each literal is rejected under its own datatype. 2021-02-29 fails because 2021 has no leap
  // day, and the binaries with bad digits point at the text from where the digits break.
  static const Case cases[] = {
      {"1''0", "invalid integer! at '1''0' (line 1)"},
      {"Fh", "invalid word! at 'Fh' (line 1)"},
      {"1h", "invalid integer! at '1h' (line 1)"},
      {"123456789h", "invalid integer! at '123456789h' (line 1)"},
      {"1e", "invalid float! at '1e' (line 1)"},
      {"1.#INF1", "invalid float! at '1.#INF1' (line 1)"},
      {"#{ABC}", "invalid binary! at '}' (line 1)"},
      {"#{0G}", "invalid binary! at 'G}' (line 1)"},
      {"8#{}", "invalid binary! at '8#{}' (line 1)"},
      {"#\"ab\"", "invalid char! at '#\"ab\"' (line 1)"},
      {"#\"\"", "invalid char! at '#\"\"' (line 1)"},
      {"%{a}%b", "invalid string! at '%{a}%b' (line 1)"},
      {"%%{a}%", "invalid string! at '%%{a}%' (line 1)"},
      {"\"^(zz)\"", "invalid string! at '\"^(zz)\"' (line 1)"},
      {"(1, )", "invalid point2D! at ')' (line 1)"},
      {"(1, 2, 3, 4)", "invalid point3D! at '1, 2, 3, 4)' (line 1)"},
      {"1.2.256", "invalid tuple! at '1.2.256' (line 1)"},
      {"1.2.3.4.5.6.7.8.9.10.11.12.13", "invalid tuple! at '1.2.3.4.5.6.7.8.9.10.11.12.13' (line 1)"},
      {"1:2:", "invalid time! at '1:2:' (line 1)"},
      {"2021-02-29", "invalid date! at '2021-02-29' (line 1)"},
      {"2020-13-01", "invalid date! at '2020-13-01' (line 1)"},
      {"1-Ma-2020", "invalid date! at '1-Ma-2020' (line 1)"},
      {"$1.123456", "invalid money! at '$1.123456' (line 1)"},
      {"US$1", "invalid money! at 'US$1' (line 1)"},
      {"XYZ$1", "invalid money! at 'XYZ$1' (line 1)"},
      {"1x2.5", "invalid pair! at '1x2.5' (line 1)"},
      {"a,b", "invalid word! at 'a,b' (line 1)"},
      {"a:b>", "invalid url! at 'a:b>' (line 1)"},
  };
  check(cases, std::size(cases));
}

TEST(LexerErrors, NearTextAndLine) {
  static const Case cases[] = {
      {"a\r\nb\r\n1''0 c", "invalid integer! at '1''0 c' (line 3)"},
      {"1''0 then a long tail of more than thirty bytes",
       "invalid integer! at '1''0 then a long tail of more ' (line 1)"},
      {"1''0 \xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
       "\xC3\xA9\xC3\xA9\xC3\xA9xyz",
       "invalid integer! at '1''0 \xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
       "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9' (line 1)"},
      {"1''0 x\nmore", "invalid integer! at '1''0 x' (line 1)"},
  };
  check(cases, std::size(cases));
}

}  // namespace
}  // namespace zel::lexer::test
