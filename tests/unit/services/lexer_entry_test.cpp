// The lexer entries for sources given as values: strings of every unit and binaries with the
// length consumed in each, and the string loader's target slot. What transcode answers (its
// modes, trace positions, syntax errors) is in the script tables of tests/zel/lexer/.
#include "../datatypes/word_fixture.h"
#include "datatypes/binary.h"
#include "datatypes/constants.h"
#include "runtime/roots.h"
#include "services/lexer_entry.h"

namespace zel::test {
namespace {

class LexerEntry : public Words {
 protected:
  void SetUp() override {
    Words::SetUp();
    lexer::init();
  }
};

// A string of the given unit holding the code points.
Cell* wide(const std::u32string& cps, u32 unit) {
  Cell* s = stack::alloc_slot();
  string::make_at_unit(s, static_cast<i32>(cps.size()), unit);
  for (char32_t cp : cps) string::append_char_to(s, cp);
  return s;
}

TEST_F(LexerEntry, StringsOfEveryUnitAndBinaries) {
  const struct {
    Cell* source;
    const char* molded;
    u32 consumed;
  } cases[] = {
      {str("a [b] \"c\""), "a [b] \"c\"", 9},
      {wide(U"caf\u00E9 \"\u00E9\"", 1), "caf\u00E9 \"\u00E9\"", 8},
      {wide(U"x \u263A \"\u263A\"", 2), "x \u263A \"\u263A\"", 7},
      {wide(U"\U0001F600 [1]", 4), "\U0001F600 [1]", 5},
  };
  for (const auto& c : cases) {
    Cell result{};
    const CellRoot keep(result);
    u32 consumed = 0;
    lexer::scan_series(&result, c.source, -1, lexer::ScanOptions{}, &consumed);
    EXPECT_EQ(mold(result, true), c.molded);
    EXPECT_EQ(consumed, c.consumed) << c.molded;
  }
  Cell* bytes = binary::load(reinterpret_cast<const u8*>("1 \xC3\xA9"), 4);
  Cell result{};
  const CellRoot keep(result);
  u32 consumed = 0;
  lexer::scan_series(&result, bytes, -1, lexer::ScanOptions{}, &consumed);
  EXPECT_EQ(mold(result, true), "1 \u00E9");
  EXPECT_EQ(consumed, 4u);  // bytes for a binary source
}

TEST_F(LexerEntry, LoadStringGivesTheOneValue) {
  Cell target{};
  const CellRoot keep(target);
  Cell* value = lexer::load_string(str("abc"), &target);
  EXPECT_EQ(mold(*value), "abc");
  EXPECT_EQ(mold(target), "[abc]");
  EXPECT_EQ(lexer::load_string(str("a b"), &target), &constants::none_value);
  value = lexer::load_string(str(""), &target);
  EXPECT_EQ(value, &target);
  EXPECT_EQ(type_of(&target), TYPE_UNSET);
  EXPECT_EQ(mold(*lexer::load_string(str("[1 2]"), &target)), "[1 2]");

  // Into the call's result slot, which holds the string itself.
  std::string loaded;
  const Cell slot = call({*str(" 1:30")}, [&] {
    loaded = mold(*lexer::load_string_arg(stack::arguments()));
  });
  EXPECT_EQ(loaded, "1:30:00");
  EXPECT_EQ(mold(slot), "[1:30:00]");
}

}  // namespace
}  // namespace zel::test
