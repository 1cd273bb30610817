// PARSE matching rules: literals, alternatives, repetition, the matching keywords, datatypes,
// charsets, /case and /part over strings, blocks and binaries, with exact verdicts.
#include <vector>

#include "parse_fixture.h"

namespace zel::test {
namespace {

// One string case: the input text, the rule text that RuleReader turns into a block, and the
// verdict parses must give for the whole input.
struct Case {
  const char* input;
  const char* rules;
  bool expected;
};

// The globals defined here are the words the rule texts use: digit and alpha as charsets, b-or-c
// as a sub-rule block, and yes and no as the logic values that the case keyword reads.
class ParseRules : public Parse {
 protected:
  void SetUp() override {
    Parse::SetUp();
    // The charset cell is handed straight to define, so nothing allocates between making it and
    // defining it.
    define("digit", charset("0123456789"));
    define("alpha", charset("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    // The rule block is copied off the evaluation stack into sub before define pushes it again and
    // binds it to b-or-c.
    const Cell sub = *rules("\"b\" | \"c\"");
    define("b-or-c", sub);
    define("yes", logic(true));
    define("no", logic(false));
  }

  // Each case gets a fresh string from str, and parses passes /case when case_ is set; a failed
  // case reports its rule text, with " /case" added when /case was on.
  void check_strings(const std::vector<Case>& cases, bool case_) {
    for (const Case& c : cases) {
      const Cell input = *str(c.input);
      EXPECT_EQ(parses(input, c.rules, case_), c.expected)
          << "parse \"" << c.input << "\" [" << c.rules << "]" << (case_ ? " /case" : "");
    }
  }
};

// Without /case, text compares regardless of case, so "AbC" matches "abc". Parse must use up the
// whole input: with "2 3 \"a\"", "aaa" passes because three is within 2..3, but "aaaa" fails
// because one "a" is left; "2 \"a\"" fails on "aaa" for the same reason.
TEST_F(ParseRules, StringsWithoutCase) {
  check_strings(
      {
          {"", "", true},
          {"a", "", false},
          {"", "end", true},
          {"abc", "\"abc\"", true},
          {"AbC", "\"abc\"", true},
          {"abc", "\"ab\"", false},
          {"abc", "\"a\" \"b\" \"c\"", true},
          {"abc", "#\"a\" #\"B\" #\"c\"", true},
          {"a", "\"b\" | \"a\"", true},
          {"ab", "[\"a\" | \"b\"] [\"a\" | \"b\"]", true},
          {"ab", "\"a\" \"x\" | \"a\" \"b\"", true},
          {"aaa", "some \"a\"", true},
          {"aaa", "2 \"a\"", false},
          {"aaa", "2 3 \"a\"", true},
          {"aaa", "3 \"a\"", true},
          {"aaaa", "2 3 \"a\"", false},
          {"a", "0 \"b\" \"a\"", true},
          {"abc", "any \"x\" \"abc\"", true},
          {"ab", "any [opt \"x\"] \"ab\"", true},
          {"", "some \"a\"", false},
          {"", "any \"a\"", true},
          {"b", "opt \"a\" \"b\"", true},
          {"ab", "opt \"a\" \"b\"", true},
          {"aab", "some [\"a\"] \"b\"", true},
          {"ababx", "some [\"a\" \"b\"] \"x\"", true},
          {"ababa", "some [\"a\" \"b\"] \"a\"", true},
          {"abc", "skip skip skip", true},
          {"abc", "3 skip", true},
          {"ab", "3 skip", false},
          {"abc", "to \"c\" \"c\"", true},
          {"abc", "thru \"b\" \"c\"", true},
          {"abc", "to end", true},
          {"abc", "thru \"x\"", false},
          {"abc", "to #\"c\" skip", true},
          {"abc", "thru [\"b\" | \"c\"] \"c\"", true},
          {"abc", "to [\"c\"] \"c\"", true},
          {"abc", "thru [end]", true},
          {"12ab", "some digit some alpha", true},
          {"12a3", "some digit some alpha", false},
          {"a1", "alpha digit", true},
          {"abc", "\"a\" b-or-c \"c\"", true},
          {"abc", "\"a\" ahead \"b\" \"bc\"", true},
          {"abc", "\"a\" not \"c\" \"bc\"", true},
          {"abc", "\"a\" not \"b\" \"bc\"", false},
          {"abc", "\"abc\" end", true},
          {"abc", "\"ab\" end \"c\"", false},
          {"abc", "none \"abc\"", true},
          {"a", "fail | \"a\"", true},
          {"a", "fail \"a\"", false},
          {"aaa", "some [\"a\" | reject]", true},
          {"ab", "some [\"a\" break] \"b\"", true},
          {"aaab", "while \"a\" \"b\"", true},
          {"abc", "quote \"abc\"", true},
          {"abc", "if (true) \"abc\"", true},
          {"abc", "if (false) \"abc\" | \"abc\"", true},
          {"<a>x", "<a> \"x\"", true},
          {"AbC", "case yes \"abc\"", false},
          {"AbC", "case no \"abc\"", true},
          {"AbCABC", "case yes \"AbC\" \"abc\"", true},
      },
      false);
}

// With /case, "some #\"a\"" on "aA" stops after the first char, and the leftover "A" fails the
// parse; "case no" inside the rules turns the comparison back to ignoring case.
TEST_F(ParseRules, StringsWithCase) {
  check_strings(
      {
          {"AbC", "\"abc\"", false},
          {"AbC", "\"AbC\"", true},
          {"aA", "#\"a\" #\"A\"", true},
          {"aA", "some #\"a\"", false},
          {"abcAB", "to \"AB\" \"AB\"", true},
          {"AbC", "case no \"abc\"", true},
      },
      true);
}

// Each input here is read as a block of values. A bare integer in a rule is taken as a repeat
// count, so "thru 3 'y" fails, while "thru quote 3 'y" matches the value 3 itself and passes.
TEST_F(ParseRules, Blocks) {
  struct BlockCase {
    const char* input;
    const char* rules;
    bool case_;
    bool expected;
  };
  const std::vector<BlockCase> cases = {
      {"", "end", false, true},
      {"a b", "'a 'b", false, true},
      {"a", "'A", false, true},
      {"a", "'A", true, false},
      {"1 2 3", "some integer!", false, true},
      {"1 \"x\" 3", "some integer!", false, false},
      {"1 [2 3]", "integer! into [some integer!]", false, true},
      {"1 [2 x]", "integer! into [some integer!]", false, false},
      {"1 \"ab\"", "integer! into [\"a\" \"b\"]", false, true},
      {"1 2", "integer! into [skip]", false, false},
      {"a 1 b 2", "some [word! integer!]", false, true},
      {"x 1 2 3 y", "'x to 'y 'y", false, true},
      {"x 1 2 3 y", "thru 3 'y", false, false},
      {"x 1 2 3 y", "thru quote 3 'y", false, true},
  };
  for (const BlockCase& c : cases) {
    // rules() reads the input text as a block value, which becomes the series being parsed.
    const Cell input = *rules(c.input);
    EXPECT_EQ(parses(input, c.rules, c.case_), c.expected)
        << "parse [" << c.input << "] [" << c.rules << "]";
  }
}

// Strings as items of a block compare through the string! compare action.
TEST_F(ParseRules, StringItemsOfBlocks) {
  // Against a block input, each string rule is compared with the string items: "2 \"a\"" matches
  // ["a" "A"] only while case is ignored.
  EXPECT_FALSE(parses(*rules("\"a\" \"b\""), "2 \"a\""));
  EXPECT_TRUE(parses(*rules("\"a\" \"A\""), "2 \"a\""));
  EXPECT_FALSE(parses(*rules("\"a\" \"A\""), "2 \"a\"", true));
}

// Each input text holds a single #{...} value, so the reader makes a one-item block around the
// binary.
TEST_F(ParseRules, Binaries) {
  const std::vector<Case> cases = {
      {"#{616263}", "\"abc\"", true},
      {"#{616263}", "#{6162} #\"c\"", true},
      {"#{616263}", "some alpha", true},
      {"#{61FF}", "#\"a\" #{FF}", true},
      {"#{61FF}", "to #{FF} skip", true},
      {"#{31}", "integer!", true},
      {"#{3132}", "integer!", true},
      {"#{612062}", "word! skip word!", true},
      {"#{3161}", "integer!", false},
  };
  for (const Case& c : cases) {
    const Cell input = *rules(c.input);
    // The head item of that block is the binary itself; the const_cast is needed because zs_head
    // takes a non-const cell.
    const Cell binary = *block::zs_head(const_cast<Cell*>(&input));
    EXPECT_EQ(parses(binary, c.rules), c.expected) << c.input << " [" << c.rules << "]";
  }
}

// A /part integer limits the parsed range: with 2 on "abcd", "\"ab\"" covers the whole range and
// passes, "\"abc\"" runs past it and fails, and "to end" stops at the limit. The result's data1 is
// 1 for true and 0 for false.
TEST_F(ParseRules, PartLimits) {
  const Cell two = integer(2);
  const Cell zero = integer(0);
  EXPECT_EQ(run_parse(*str("abcd"), "\"ab\"", false, &two).data1, 1u);
  EXPECT_EQ(run_parse(*str("abcd"), "\"abc\"", false, &two).data1, 0u);
  EXPECT_EQ(run_parse(*str("abcd"), "to end", false, &two).data1, 1u);
  EXPECT_EQ(run_parse(*str("ab"), "", false, &zero).data1, 0u);
  EXPECT_EQ(run_parse(*str(""), "", false, &zero).data1, 1u);
  // A /part can also be a position in the same string: data1 set to 3 ends the range after "abc",
  // so "\"abc\"" consumes all of it.
  Cell* input = str("abcd");
  Cell position = *input;
  position.data1 = 3;
  EXPECT_EQ(run_parse(*input, "\"abc\"", false, &position).data1, 1u);
}

}  // namespace
}  // namespace zel::test
