// Load-mode runs: what the lexer recognises in each kind of literal, rendered by the recording
// loaders (kind, text or value) and level builder: the pieces the scanner hands each loader,
// below the real loaders. The values those loaders make are in tests/zel/lexer/literals-test.zel.
#include <gtest/gtest.h>

#include "lexer_harness.h"

namespace zel::lexer::test {
namespace {

// An input and its expected output: the space-separated top-level renderings, or "error <id>
// <near>" when loading throws.
struct Case {
  const char* input;
  const char* expected;
};

// Each case gets a fresh RecordingLoaders, so renderings restart at index 0 and the original
// loaders return after every case. A thrown SyntaxError becomes text, so one bad case does not
// stop the rest.
void check(const Case* cases, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    RecordingLoaders loaders;
    std::string got;
    try {
      got = loaders.load(cases[i].input);
    } catch (const SyntaxError& e) {
      got = "error " + std::to_string(e.id) + " " + e.near;
    }
    EXPECT_EQ(got, cases[i].expected) << "input: " << cases[i].input;
  }
}

TEST(LexerLoad, WordsOfEveryKind) {
  // Operator spellings are single words, and a "[" needs no space before it. The "a\0b" case
  // passes only "a" because the std::string stops at the NUL. A new line before a value shows as
  // the \n prefix, and a quoted ">" inside a tag does not end it.
  static const Case cases[] = {
      {"", ""},
      {"abc", "word!:abc"},
      {"a: :b 'c /d", "set-word!:a get-word!:b lit-word!:c refinement!:d"},
      {"+ - / // % %% < << = == .", "word!:+ word!:- word!:/ word!:// word!:% word!:%% "
                                    "word!:< word!:<< word!:= word!:== word!:."},
      {"a[b]", "word!:a block![word!:b]"},
      {"#abc #[a 1]", "issue!:abc map![word!:a integer!:1]"},
      {"caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC", "word!:caf\xC3\xA9 word!:\xE6\x97\xA5\xE6\x9C\xAC"},
      {"abc\xC2\xA0" "def", "word!:abc word!:def"},
      {"\xE3\x80\x80\xE3\x80\x80", ""},
      {"a\xE3\x80\x80" "b", "word!:a word!:b"},
      {"a\0b", "word!:a"},
      {"a ; note\nb", "word!:a \\nword!:b"},
      {"@ref foo@bar.com http://x.org/a?b <tag x=\">\">",
       "ref!:ref email!:foo@bar.com url!:http://x.org/a?b tag!:tag x=\">\""},
  };
  check(cases, std::size(cases));
}

TEST(LexerLoad, Numbers) {
  // Decimal integers past 32 bits load as floats, while hex with an h suffix wraps, so FFFFFFFFh
  // gives -1. The ' separator is dropped and percents are divided by 100 (50% gives 0.5). Times
  // become seconds: 1:30 gives 5400 and 1:30.5 gives 90.5. Money stays as text pieces, so
  // "EUR$1'234.50" gives EUR/1'234/50.
  static const Case cases[] = {
      {"0 12 -7 +7 1'000'000", "integer!:0 integer!:12 integer!:-7 integer!:7 integer!:1000000"},
      {"2147483647 -2147483648", "integer!:2147483647 integer!:-2147483648"},
      {"2147483648 12345678901", "float!:2147483648 float!:12345678901"},
      {"1.5 .5 1. 1e3 -2.5E-3 1'0.5'5", "float!:1.5 float!:0.5 float!:1 float!:1000 "
                                         "float!:-0.0025000000000000001 float!:10.550000000000001"},
      {"1.#INF -1.#inf", "float!:inf float!:-inf"},
      {"0FFh FFh 7FFFFFFFh FFFFFFFFh", "integer!:255 integer!:255 integer!:2147483647 integer!:-1"},
      {"50% 1.5%", "percent!:0.5 percent!:0.014999999999999999"},
      {"1.2.3 1.2.3. 255.0.0.1", "tuple!:1.2.3 tuple!:1.2.3.0 tuple!:255.0.0.1"},
      {"10x20 -1x-2", "pair!:10x20 pair!:-1x-2"},
      {"1:30 1:30:15 1:30.5 -1:30 +2:00:01.5",
       "time!:5400 time!:5415 time!:90.5 time!:-5400 time!:7201.5"},
      {"$1 EUR$1'234.50 -$0.5", "money!:/1 money!:EUR/1'234/50 money!:-/0/5"},
      {"(1, 2) (1.5, 2, -3) (1 2)",
       "point2D!:1,2 point3D!:1.5,2,-3 paren![integer!:1 integer!:2]"},
  };
  check(cases, std::size(cases));
}

TEST(LexerLoad, Dates) {
  // Two-digit years map by range: 20 gives 2020 and 50 gives 1950. Week and ordinal dates are
  // converted (2020-W01-1 gives 2019-12-30, 2020-366 gives 2020-12-31). Month names match by
  // prefix and ignore case, so "Septem" and "may" are accepted. A trailing Z gives zone z0:0.
  static const Case cases[] = {
      {"1-Jan-20 1-Jan-50 2020-02-29", "date!:2020-1-1 date!:1950-1-1 date!:2020-2-29"},
      {"5/Mar/2021 2021-3-5 1-1-1999", "date!:2021-3-5 date!:2021-3-5 date!:1999-1-1"},
      {"2020-W01-1 2020-W53-7 2020-001 2020-366", "date!:2019-12-30 date!:2021-1-3 "
                                                   "date!:2020-1-1 date!:2020-12-31"},
      {"1-Jan-2020/10:30 2020-01-01T10:30:15.5+5:30",
       "date!:2020-1-1/37800 date!:2020-1-1/37815.5z5:30"},
      {"20200101T1030Z 20200101T103015-0130",
       "date!:2020-1-1/37800z0:0 date!:2020-1-1/37815z-1:30"},
      {"1-Septem-2020 3-may-2020", "date!:2020-9-1 date!:2020-5-3"},
  };
  check(cases, std::size(cases));
}

TEST(LexerLoad, TextLiterals) {
  // Escapes stay as raw text ("a^\"b"), but they still widen the unit, so ^(1F600) gives /u4.
  // Braces nest, and a %%{...}%% string ends only at "}%%". Chars render as code points, binaries
  // as base:bytes with comments skipped, and construction names ignore case.
  static const Case cases[] = {
      {"\"abc\" \"a^\"b\" \"\"", "string!:abc string!:a^\"b string!:"},
      {"\"\xE2\x98\xBA\" \"\xF0\x9F\x98\x80\" \"^(263A)\" \"^(1F600)\"",
       "string!:\xE2\x98\xBA/u2 string!:\xF0\x9F\x98\x80/u4 string!:^(263A)/u2 "
       "string!:^(1F600)/u4"},
      {"{a {b} c} {a ^} b}", "string!:a {b} c string!:a ^} b"},
      {"{\nx\n}", "string!:\nx\n"},
      {"%%{a}% b}%% %{x}%", "string!:a}% b string!:x"},
      {"%a%20b %\"a^-b\" %/usr/lib", "file!:a%20b file!:a^-b file!:/usr/lib"},
      {"#\"a\" #\"^(line)\" #\"^(41)\" #\"^(1F600)\" #\"^M\" #\"\xC3\xA9\"",
       "char!:97 char!:10 char!:65 char!:128512 char!:13 char!:233"},
      {"#{0A 0b} 2#{00001111} 64#{QUJD} 64#{QQ==} #{} #{00 ; c\n ff}",
       "binary!:16:2 binary!:2:1 binary!:64:3 binary!:64:1 binary!:16:0 binary!:16:2"},
      {"#(TRUE) #(false) #(none) #(unset) #(integer!) #(Integer)",
       "logic!:true logic!:false none!:none unset!:unset datatype!:integer! "
       "datatype!:integer!"},
  };
  check(cases, std::size(cases));
}

TEST(LexerLoad, BlocksParensMapsAndPaths) {
  // A path ends at its colon, so "a/b:z" gives a set-path followed by the word z. Inside a block,
  // the new line marks both the block and its first child.
  static const Case cases[] = {
      {"[a (b [c]) #[k v]]", "block![word!:a paren![word!:b block![word!:c]] map![word!:k word!:v]]"},
      {"a/b/c", "path![word!:a word!:b word!:c]"},
      {"a/b/c: 1", "set-path![word!:a word!:b word!:c] integer!:1"},
      {"'a/b :a/b", "lit-path![word!:a word!:b] get-path![word!:a word!:b]"},
      {"a/1/(b)/c", "path![word!:a integer!:1 paren![word!:b] word!:c]"},
      {"a/\"s\"/#i", "path![word!:a string!:s issue!:i]"},
      {"[a/b]", "block![path![word!:a word!:b]]"},
      {"a/b:z", "set-path![word!:a word!:b] word!:z"},
      {"a\n[\nb\n]", "word!:a \\nblock![\\nword!:b]"},
  };
  check(cases, std::size(cases));
}

// A byte that is no UTF-8 is a bad character, shown as U+FFFD in the near text so that the
// error's text is valid UTF-8. The other syntax errors are in
// tests/zel/lexer/trace-and-errors-test.zel.
TEST(LexerLoad, AByteThatIsNoUtf8IsABadCharacter) {
  // The near text starts at the bad byte, not at the start of the line.
  EXPECT_EQ(load_error("a \xFF b"), "bad-char at '\xEF\xBF\xBD b' (line 1)");
}

}  // namespace
}  // namespace zel::lexer::test
