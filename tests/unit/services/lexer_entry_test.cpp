// The lexer entries for sources given as values: strings of every unit and binaries, the
// one-value, scan and /into modes, the string loader, and syntax errors raised as language
// errors with their arguments.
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

TEST_F(LexerEntry, PartNextScanAndInto) {
  Cell* source = str("1 [2 3] 4");
  source->data1 = 2;  // from "[2 3] 4"
  Cell result{};
  const CellRoot keep(result);
  u32 consumed = 0;
  lexer::scan_series(&result, source, 5, lexer::ScanOptions{}, &consumed);
  EXPECT_EQ(mold(result, true), "[2 3]");

  lexer::ScanOptions next;
  next.one = true;
  source->data1 = 0;
  lexer::scan_series(&result, source, -1, next, &consumed);
  EXPECT_EQ(mold(result), "1");
  EXPECT_EQ(consumed, 1u);

  Cell* into = blk({integer(0)});
  lexer::ScanOptions append;
  append.into = into;
  lexer::scan_series(&result, source, -1, append, &consumed);
  EXPECT_EQ(mold(result, true), "0 1 [2 3] 4");
  EXPECT_EQ(mold(*into, true), "0 1 [2 3] 4");

  lexer::ScanOptions scan;
  scan.one = scan.scan = true;
  const struct {
    const char* text;
    i32 type;
  } scans[] = {{"12abc", TYPE_ERROR}, {"", 0}, {"12", TYPE_INTEGER}, {"[1 2] 3", TYPE_BLOCK}};
  for (const auto& c : scans) {
    EXPECT_EQ(lexer::scan_series(nullptr, str(c.text), -1, scan, nullptr), c.type) << c.text;
  }
}

// Records scan and error events in characters; declines an error and moves past the byte.
bool trace_in_characters(void* data, lexer::EventArgs& a) {
  auto* seen = static_cast<std::string*>(data);
  if (a.event != lexer::Event::scan && a.event != lexer::Event::error) return true;
  *seen += std::to_string(a.token_start) + "-" + std::to_string(a.token_end) + " ";
  if (a.event != lexer::Event::error) return true;
  a.input = a.token_start + 1;
  return false;
}

TEST_F(LexerEntry, TracePositionsCountCharactersOfAStringSource) {
  std::string seen;
  lexer::ScanOptions options;
  options.trace = lexer::Trace{trace_in_characters, &seen, lexer::kAllEvents};
  Cell result{};
  const CellRoot keep(result);
  u32 consumed = 0;
  lexer::scan_series(&result, wide(U"\u00E9 \u263A } b", 2), -1, options, &consumed);
  EXPECT_EQ(mold(result, true), "\u00E9 \u263A b");
  EXPECT_EQ(seen, "0-1 2-3 4-4 6-7 ");
  EXPECT_EQ(consumed, 7u);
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

TEST_F(LexerEntry, SyntaxErrorsBecomeLanguageErrors) {
  const struct {
    const char* source;
    int id;
    const char* arg2;  // molded; the near text when there are two arguments
    const char* near;
    const char* message;
  } cases[] = {
      {"1 2\n1''0", syntax_error::invalid, "integer!", "1''0", "(line 2) invalid integer at 1''0"},
      {"[a (b", syntax_error::missing, "#\")\"", "(b", "(line 1) missing ) at (b"},
      {"a]", syntax_error::missing, "#\"[\"", "a]", "(line 1) missing [ at a]"},
      {"a }", syntax_error::bad_char, "\"}\"", nullptr, "(line 1) invalid character at }"},
      {"#(foo)", syntax_error::malconstruct, "\"#(foo)\"", nullptr,
       "(line 1) invalid construction spec at #(foo)"},
  };
  for (const auto& c : cases) {
    Cell result{};
    const CellRoot keep(result);
    try {
      lexer::scan_series(&result, str(c.source), -1, lexer::ScanOptions{}, nullptr);
      ADD_FAILURE() << "no error for " << c.source;
    } catch (FiredError& e) {
      // The arguments live only in the exception until an error value holds them.
      const CellRoot keep1(e.args[0]), keep2(e.args[1]), keep3(e.args[2]);
      EXPECT_EQ(e.category, ErrorCategory::syntax) << c.source;
      EXPECT_EQ(e.id, c.id) << c.source;
      EXPECT_EQ(text(e.args[0]), c.id == syntax_error::invalid ? "(line 2)" : "(line 1)");
      EXPECT_EQ(mold(e.args[1]), c.arg2) << c.source;
      if (c.near) {
        EXPECT_EQ(text(e.args[2]), c.near) << c.source;
      }
      ASSERT_NE(e.value(), nullptr);
      const std::string report = form(*e.value());
      EXPECT_EQ(report.substr(0, report.find('\n')), std::string("*** Syntax Error: ") + c.message);
    }
  }
}

}  // namespace
}  // namespace zel::test
