// Invariants of the automaton's tables that the token loop relies on.
#include "services/lexer_tables.h"

#include <gtest/gtest.h>

namespace zel::lexer {
namespace {

TEST(LexerTables, TransitionsNeverProduceTheUnusedState) {
  for (int i = 0; i < kStateCount * kClassCount; ++i) {
    EXPECT_NE(transitions[i], 65) << "state " << i / kClassCount << " class " << i % kClassCount;
    EXPECT_LT(transitions[i], kTerminalBase + kTokenClassCount);
  }
}

TEST(LexerTables, ByteTransitionsFollowTheClassOfEachByte) {
  for (int state = 0; state < kStateCount; ++state) {
    for (int b = 0; b < 256; ++b) {
      const u8 cls = class_of(static_cast<u8>(b));
      EXPECT_EQ(byte_transitions[static_cast<size_t>(state * 256 + b)],
                transitions[static_cast<size_t>(state * kClassCount + cls)])
          << "state " << state << " byte " << b;
    }
  }
}

TEST(LexerTables, InvalidBytesEndEveryStateInError) {
  // Bytes that never occur in UTF-8 (class 38) are an error in every state, and the end of the
  // input ends every token.
  for (int state = 0; state < kStateCount; ++state) {
    const u8 next = transitions[state * kClassCount + C_INVALID];
    EXPECT_EQ(next, kTerminalBase + T_ERROR) << "state " << state;
    EXPECT_GE(transitions[state * kClassCount + C_END], kTerminalBase) << "state " << state;
  }
}

TEST(LexerTables, ByteClassesAndFlags) {
  static const struct {
    u8 byte;
    u8 cls;
    u32 flags;
  } cases[] = {
      {0x00, 39, flag::nul},  {'\t', 0, 0},         {'\n', 1, 0},          {'0', 3, 0},
      {'x', 14, 0},           {'T', 15, 0},         {'h', 16, 0},          {'e', 17, flag::exponent},
      {'%', 26, flag::percent}, {',', 27, flag::comma}, {'^', 34, flag::caret}, {0x7F, 36, 0},
      {0xBF, 36, 0},          {0xC0, 38, 0},        {0xC2, 37, flag::utf8_lead},
      {0xEF, 37, flag::utf8_lead}, {0xF0, 37, flag::utf8_lead4}, {0xF8, 38, 0}, {'|', 37, 0},
  };
  constexpr u32 derived = flag::new_line | flag::non_ascii;
  for (const auto& c : cases) {
    EXPECT_EQ(class_of(c.byte), c.cls) << int(c.byte);
    EXPECT_EQ(byte_classes[c.byte] & flag::mask & ~derived, c.flags) << int(c.byte);
  }
  // The derived flags: only LF has the new-line flag, and every byte from 80h up the non-ASCII one.
  for (int b = 0; b < 256; ++b) {
    const u32 expected = (b == '\n' ? flag::new_line : 0) | (b >= 0x80 ? flag::non_ascii : 0);
    EXPECT_EQ(byte_classes[static_cast<size_t>(b)] & derived, expected) << b;
  }
}

}  // namespace
}  // namespace zel::lexer
