// Loading source text into values with the installed loaders: each case loads a text and molds
// the loaded values (the block's content, space-separated), or reads back the text of a
// string-like value.
#include "../datatypes/word_fixture.h"
#include "runtime/roots.h"
#include "runtime/symbols.h"
#include "services/lexer.h"

namespace zel::test {
namespace {

struct Case {
  const char* source;
  const char* expected;
};

class LexerValues : public Words {
 protected:
  void SetUp() override {
    Words::SetUp();
    lexer::init();
  }

  // The block of the loaded values.
  static Cell load(const std::string& source) {
    Cell result{};
    lexer::scan(&result, reinterpret_cast<const u8*>(source.data()),
                static_cast<u32>(source.size()), lexer::ScanOptions{}, nullptr);
    return result;
  }

  static std::string molded(const std::string& source) {
    Cell block{};
    try {
      block = load(source);
    } catch (const lexer::SyntaxError& e) {
      return "syntax error " + std::to_string(e.id) + " " + e.near;
    } catch (const FiredError& e) {
      return "error " + std::to_string(e.id);
    }
    const CellRoot keep(block);
    try {
      return mold(block, true);
    } catch (const FiredError& e) {
      return "mold error " + std::to_string(e.id);
    }
  }

  // The first loaded value.
  static Cell first(const std::string& source) {
    Cell block = load(source);
    return *block::head_cell(&block);
  }

  static void check_molds(std::initializer_list<Case> cases) {
    for (const Case& c : cases) EXPECT_EQ(molded(c.source), c.expected) << c.source;
  }
};

TEST_F(LexerValues, Integers) {
  check_molds({
      {"0 12 -7 +7 1'000'000", "0 12 -7 7 1000000"},
      {"2147483647 -2147483648 1234567890", "2147483647 -2147483648 1234567890"},
      {"2147483648 -2147483649 12345678901", "2147483648.0 -2147483649.0 12345678901.0"},
      {"1'234'567'890 12'345'678'901", "1234567890 12345678901.0"},
      {"0FFh FFh 7FFFFFFFh FFFFFFFFh 80000000h", "255 255 2147483647 -1 -2147483648"},
  });
}

TEST_F(LexerValues, FloatsPercentsAndTimes) {
  check_molds({
      {"1.5 .5 1. 1e3 -2.5E-3 1'0.5'5", "1.5 0.5 1.0 1000.0 -0.0025 10.55"},
      {"1.#INF -1.#inf 1.#NaN", "1.#INF -1.#INF 1.#NaN"},
      {"50% 1.5% -0.5%", "50% 1.5% -0.5%"},
      {"1:30 1:30:15 1:30.5 -1:30 +2:00:01.5", "1:30:00 1:30:15 0:01:30.5 -1:30:00 2:00:01.5"},
  });
}

TEST_F(LexerValues, PairsPointsAndTuples) {
  check_molds({
      {"10x20 -1x-2 1'000x+3", "10x20 -1x-2 1000x3"},
      {"(1, 2) (1.5, 2, -3) ( 1 ,2 ) (1 2)", "(1, 2) (1.5, 2, -3) (1, 2) (1 2)"},
      {"(1.#INF, -1.#INF) (0.1, 1e3)", "(1.#INF, -1.#INF) (0.1, 1000)"},
      {"1.2.3 1.2.3. 255.0.0.1 1.2.3.4.5.6.7.8.9.10.11.12",
       "1.2.3 1.2.3.0 255.0.0.1 1.2.3.4.5.6.7.8.9.10.11.12"},
      {"[\n(1, 2)]", "[\n    (1, 2)\n]"},
  });
}

TEST_F(LexerValues, MoneyAndDates) {
  check_molds({
      {"$1 EUR$1'234.50 -$0.5 $0.12345", "$1.00 EUR$1234.50 -$0.50 $0.12"},
      {"1-Jan-20 1-Jan-50 2020-02-29", "1-Jan-2020 1-Jan-1950 29-Feb-2020"},
      {"2020-W01-1 2020-001 1-Jan-2020/10:30", "30-Dec-2019 1-Jan-2020 1-Jan-2020/10:30:00"},
  });
}

TEST_F(LexerValues, Words) {
  check_molds({
      {"abc a: :b 'c /d", "abc a: :b 'c /d"},
      {"+ - // < <= == .", "+ - // < <= == ."},
      {"caf\xC3\xA9 abc\xC2\xA0" "def", "caf\xC3\xA9 abc def"},
  });
  const Cell a = first("Abc");
  const Cell b = first("abc");
  EXPECT_EQ(a.data1, context::global());
  EXPECT_EQ(symbol_table::resolve(static_cast<i32>(a.data2)),
            symbol_table::resolve(static_cast<i32>(b.data2)));
  EXPECT_EQ(a.data3, b.data3);  // one word of the global context
  // Repeated spellings in one run: the same word; a case variant names its own symbol, an
  // alias of the same canonical one, bound to the same global word.
  Cell block = load("Abc abc Abc x/Abc");
  const CellRoot keep(block);
  const Cell* w = block::head_cell(&block);
  const Cell* in_path = block::head_cell(const_cast<Cell*>(&w[3])) + 1;
  EXPECT_EQ(w[0].data2, w[2].data2);
  EXPECT_EQ(w[0].data2, in_path->data2);
  EXPECT_NE(w[0].data2, w[1].data2);
  EXPECT_EQ(symbol_table::resolve(static_cast<i32>(w[1].data2)),
            symbol_table::resolve(static_cast<i32>(w[0].data2)));
  EXPECT_EQ(w[0].data3, w[1].data3);
  EXPECT_EQ(w[2].data3, in_path->data3);
  const Cell issue = first("#abc");
  EXPECT_EQ(type_of(&issue), TYPE_ISSUE);
  i32 length = 0;
  EXPECT_STREQ(symbol_table::name(static_cast<i32>(issue.data2), &length), "abc");
}

TEST_F(LexerValues, EverySpellingOfARunNamesItsOwnWord) {
  // Enough spellings to outgrow the run's first word table, long ones alike in their first 8
  // bytes, each twice, and the last one ending the input.
  std::vector<std::string> spellings;
  for (int i = 0; i < 600; ++i) {
    spellings.push_back((i % 2 ? "same-head-" : "w") + std::to_string(i));
  }
  std::string source;
  for (int pass = 0; pass < 2; ++pass) {
    for (const std::string& w : spellings) source += w + " ";
  }
  source.pop_back();
  Cell block = load(source);
  const CellRoot keep(block);
  const Cell* w = block::head_cell(&block);
  const size_t n = spellings.size();
  for (size_t i = 0; i < n; ++i) {
    i32 length = 0;
    const char* name = symbol_table::name(static_cast<i32>(w[i].data2), &length);
    EXPECT_EQ(std::string(name, static_cast<size_t>(length)), spellings[i]);
    EXPECT_EQ(w[i].data2, w[n + i].data2) << spellings[i];
    EXPECT_EQ(w[i].data3, w[n + i].data3) << spellings[i];
  }
}

TEST_F(LexerValues, LoadRunsHoldTheCollectorOffAndOweOneCollection) {
  // Enough values to need new frames (a few under ZEL_GC_STRESS, which collects at each).
  std::string source;
  for (int i = 0; i < (collector::state.stress ? 10 : 40000); ++i) source += "[a \"text\" 1] ";
  const auto cycles_of_a_load = [&] {
    const u32 before = collector::state.stats.cycles;
    Cell block = load(source);
    const CellRoot keep(block);
    EXPECT_TRUE(collector::state.active);
    return collector::state.stats.cycles - before;
  };
  if (collector::state.stress) {
    // Collecting at every allocation checks the run's rooting, so nothing is held off.
    EXPECT_GT(cycles_of_a_load(), 1u);
    return;
  }
  EXPECT_EQ(cycles_of_a_load(), 0u);
  // The run grew the heap: the next one collects once before it starts ...
  EXPECT_EQ(cycles_of_a_load(), 1u);
  // ... unless a collection came in between.
  collector::do_cycle();
  EXPECT_EQ(cycles_of_a_load(), 0u);
}

TEST_F(LexerValues, Strings) {
  check_molds({
      {"\"abc\" \"a^\"b\" \"\" \"a^-b^/\"", "\"abc\" {a\"b} \"\" \"a^-b^/\""},
      {"{a {b} c} {a ^} b}", "\"a {b} c\" \"a } b\""},
      {"%%{a}% b}%% %{x^y}%", "\"a}% b\" \"x^^y\""},
      {"\"^(line)^(41)^(tab)^M^@\"", "\"^/A^-^M^@\""},
  });
  for (const Case& c : {
           Case{"\"\xE2\x98\xBA\xF0\x9F\x98\x80\"", "\xE2\x98\xBA\xF0\x9F\x98\x80"},
           Case{"\"^(263A)^(1F600)\"", "\xE2\x98\xBA\xF0\x9F\x98\x80"},
           Case{"{^(e9)\n\xC3\xA9}", "\xC3\xA9\n\xC3\xA9"},
           Case{"%a%20b", "a b"},
           Case{"%\"a^-b\"", "a\tb"},
           Case{"%/usr/lib", "/usr/lib"},
           Case{"http://x.org/a%20b?c", "http://x.org/a b?c"},
       }) {
    EXPECT_EQ(text(first(c.source)), c.expected) << c.source;
  }
  EXPECT_EQ(unit_of(first("\"abc\"")), 1u);
  EXPECT_EQ(unit_of(first("\"\xE2\x98\xBA\"")), 2u);
  EXPECT_EQ(unit_of(first("\"^(1F600)\"")), 4u);
}

TEST_F(LexerValues, OtherTextValues) {
  check_molds({
      {"#\"a\" #\"^(line)\" #\"^(41)\" #\"^M\"", "#\"a\" #\"^/\" #\"A\" #\"^M\""},
      {"@ref foo@bar.com <tag x=\">\">", "@ref foo@bar.com <tag x=\">\">"},
      {"%a%20b %\"a b\" %/usr/lib http://x.org/a%20b?c #abc #a.b",
       "%\"a b\" %\"a b\" %/usr/lib http://x.org/a%20b?c #abc #a.b"},
      {"#{0A 0b} 2#{00001111} 64#{QUJD} 64#{QQ==} #{}",
       "#{0A0B} #{0F} #{414243} #{41} #{}"},
  });
  const Cell c = first("#\"^(1F600)\"");
  EXPECT_EQ(c.data2, 0x1F600u);
}

TEST_F(LexerValues, Constructions) {
  check_molds({
      {"#(TRUE) #(false) #(none)", "true false none"},
      {"#(integer!) #(Integer) #(point2d) #(MAP!)", "integer! integer! point2D! map!"},
  });
  const Cell unset = first("#(unset)");
  EXPECT_EQ(type_of(&unset), TYPE_UNSET);
}

TEST_F(LexerValues, BlocksParensPathsAndMaps) {
  check_molds({
      {"[a (b [c]) []]", "[a (b [c]) []]"},
      {"a/b/c a/b/c: 'a/b :a/b", "a/b/c a/b/c: 'a/b :a/b"},
      {"a/1/(b)/c a/\"s\"/<t> a/#i", "a/1/(b)/c a/\"s\"/<t> a/#i"},
      // A colon ends a path only before a path terminator: "z" is one, the hex letter "c" not.
      {"a/b:z", "a/b: z"},
      {"a/b:c", "syntax error 2 b:c"},
      {"a\n[\nb\n]", "a\n[\n    b\n]"},
      {"#[a 1 \"k\" [x]]", "#[\n    a: 1\n    \"k\" [x]\n]"},
  });
}

}  // namespace
}  // namespace zel::test
