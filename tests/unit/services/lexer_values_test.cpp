// Loading source text into values with the installed loaders, below what Zel sees: the symbols
// and global words a run's spellings name, the unit width of loaded strings, and how a load run
// holds the collector. The loaded values are tested in tests/zel/lexer/literals-test.zel.
#include "../datatypes/word_fixture.h"
#include "runtime/roots.h"
#include "runtime/symbols.h"
#include "services/lexer.h"

namespace zel::test {
namespace {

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

  // The first loaded value.
  static Cell first(const std::string& source) {
    Cell block = load(source);
    return *block::head_cell(&block);
  }
};

TEST_F(LexerValues, SpellingsNameSymbolsAndGlobalWords) {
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

TEST_F(LexerValues, StringsTakeTheNarrowestUnitOfTheirText) {
  EXPECT_EQ(unit_of(first("\"abc\"")), 1u);
  EXPECT_EQ(unit_of(first("\"\xE2\x98\xBA\"")), 2u);
  EXPECT_EQ(unit_of(first("\"^(1F600)\"")), 4u);
}

}  // namespace
}  // namespace zel::test
