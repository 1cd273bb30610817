// Scan and prescan modes: the type of the first value (or error!), consumed lengths, and that
// nesting is followed without building values.
#include <gtest/gtest.h>

#include "lexer_harness.h"

namespace zel::lexer::test {
namespace {

TEST(LexerScan, TypeOfTheFirstValue) {
  // Consumed counts bytes up to where the first value ends, including leading spaces ("  a: 1"
  // gives 4). A bad value still reports its length ("12abc" gives 2, "[1 2" gives 4). Input with
  // only a comment gives type 0 but consumes all 17 bytes.
  static const struct {
    const char* input;
    i32 type;
    u32 consumed;
  } cases[] = {
      {"", 0, 0},
      {"12", TYPE_INTEGER, 2},
      {"12abc", TYPE_ERROR, 2},
      {"[1 2] 3", TYPE_BLOCK, 5},
      {"  a: 1", TYPE_SET_WORD, 4},
      {"abc def", TYPE_WORD, 3},
      {"a/b c", TYPE_PATH, 3},
      {"#[a 1]", TYPE_MAP, 6},
      {"{a {b}} x", TYPE_STRING, 7},
      {"(1, 2)", TYPE_POINT2D, 6},
      {"[1 2", TYPE_ERROR, 4},
      {"#(none)", TYPE_NONE, 7},
      {"1.5%", TYPE_PERCENT, 4},
      {"EUR$1", TYPE_MONEY, 5},
      {"XYZ$1", TYPE_ERROR, 5},
      {"; only a comment\n", 0, 17},
  };
  for (const auto& c : cases) {
    u32 consumed = 0;
    EXPECT_EQ(scan_type(c.input, false, &consumed), c.type) << c.input;
    EXPECT_EQ(consumed, c.consumed) << c.input;
  }
}

// Prescan checks only nesting: the bad tuple inside the block passes, but an unclosed paren or
// string is an error, and "a/" is still a path. Brackets inside chars, tags, points, percents,
// binaries and files do not count.
TEST(LexerScan, PrescanFollowsNestingOnly) {
  static const struct {
    const char* input;
    i32 type;
  } cases[] = {
      {"[a 1.2.256 \"s\"] x", TYPE_BLOCK},  // the bad tuple inside is not checked
      {"[a (b]", TYPE_ERROR},
      {"[\"abc]", TYPE_ERROR},
      {"a/b", TYPE_PATH},
      {"a/", TYPE_PATH},
      {"12", TYPE_INTEGER},
      {"[#\"]\" <a]> (1, 2) 5% #{00} %\"]\"] x", TYPE_BLOCK},  // delimiters inside literals
  };
  for (const auto& c : cases) EXPECT_EQ(scan_type(c.input, true), c.type) << c.input;
}

TEST(LexerScan, ConsumedCountsCodePointsForStringSources) {
  init();
  const std::string text = "\xC3\xA9t\xC3\xA9 x";
  ScanOptions options;
  options.one = options.scan = true;
  options.string_source = true;
  u32 consumed = 0;
  EXPECT_EQ(scan(nullptr, reinterpret_cast<const u8*>(text.data()),
                 static_cast<u32>(text.size()), options, &consumed),
            TYPE_WORD);
  // The word takes 5 bytes, but with string_source set, consumed is 3.
  EXPECT_EQ(consumed, 3u);
}

TEST(LexerScan, OneValueInLoadModeStopsAfterIt) {
  RecordingLoaders loaders;
  const std::string text = "1 [2 3] 4";
  ScanOptions options;
  options.one = true;
  Cell result{};
  u32 consumed = 0;
  scan(&result, reinterpret_cast<const u8*>(text.data()), static_cast<u32>(text.size()), options,
       &consumed);
  EXPECT_EQ(RecordingLoaders::render(result), "integer!:1");
  // In load mode one stops right after "1", so consumed is 1 and the block and the 4 are never
  // read.
  EXPECT_EQ(consumed, 1u);
}

}  // namespace
}  // namespace zel::lexer::test
