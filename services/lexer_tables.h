// The lexer's automaton: byte classes, the transition table over them, the datatype each state
// stands for, and the token classes that its terminal states name.
//
// Each input byte maps to one of 40 classes (bits 0-7 of its entry) plus flag bits (8-31) that
// are OR-ed into the token's flag word, so scanners need not rescan a token to learn what it
// holds. States 0-64 scan; state 66 + n ends a token of class n; 65 is never produced. The
// automaton never decodes UTF-8: multi-byte sequences are classified by their raw bytes.
#pragma once
#include <array>

#include "runtime/type_ids.h"
#include "runtime/arena.h"

namespace zel::lexer {

inline constexpr int kClassCount = 40;
inline constexpr int kStateCount = 65;
inline constexpr int kTerminalBase = 66;
inline constexpr int kTokenClassCount = 36;
inline constexpr int kByteTransitionCount = kStateCount * 256;

// Entry states other than the start state.
inline constexpr u8 kStartState = 0;
inline constexpr u8 kBracedState = 4;
inline constexpr u8 kPointState = 35;
inline constexpr u8 kPathElementState = 59;

// Byte classes named where the scanners test them.
enum ByteClass : u8 {
  C_SPACE = 0, C_LF = 1, C_DIGIT = 2, C_ZERO = 3, C_BLOCK_OPEN = 4, C_BLOCK_CLOSE = 5,
  C_PAREN_OPEN = 6, C_PAREN_CLOSE = 7, C_BRACE_OPEN = 8, C_BRACE_CLOSE = 9, C_QUOTE = 10,
  C_HASH = 11, C_APOSTROPHE = 12, C_COLON = 13, C_LESS = 23, C_SEMICOLON = 28,
  C_WORD = 37, C_INVALID = 38, C_END = 39
};

// Token flag bits, from the byte class entries.
namespace flag {
inline constexpr u32 non_ascii = 1u << 15;       // a byte from 80h up
inline constexpr u32 new_line = 1u << 16;        // an LF
inline constexpr u32 brace_new_line = 1u << 17;  // brace flags only: new lines before the "{"
inline constexpr u32 percent = 1u << 18;
inline constexpr u32 greater = 1u << 19;
inline constexpr u32 less = 1u << 20;
inline constexpr u32 sign = 1u << 21;
inline constexpr u32 nul = 1u << 22;
inline constexpr u32 hash = 1u << 23;
inline constexpr u32 exponent = 1u << 24;
inline constexpr u32 apostrophe = 1u << 25;
inline constexpr u32 colon = 1u << 26;
inline constexpr u32 comma = 1u << 27;
inline constexpr u32 point = 1u << 28;
inline constexpr u32 caret = 1u << 29;
inline constexpr u32 utf8_lead = 1u << 30;   // lead byte of a 2- or 3-byte sequence
inline constexpr u32 utf8_lead4 = 1u << 31;  // lead byte of a 4-byte sequence
inline constexpr u32 mask = 0xFFFFFF00u;
}  // namespace flag

// Token classes: terminal state kTerminalBase + class.
enum TokenClass : u8 {
  T_END, T_ERROR, T_BLOCK_OPEN, T_BLOCK_CLOSE, T_PAREN_OPEN, T_PAREN_CLOSE, T_BRACE_OPEN,
  T_BRACE_CLOSE, T_MAP_OPEN, T_PATH, T_CONSTRUCT, T_COMMENT, T_COMMA, T_STRING, T_WORD, T_ISSUE,
  T_INTEGER, T_REFINEMENT, T_CHAR, T_FILE, T_BINARY, T_PERCENT, T_FLOAT, T_NAN_INF, T_TUPLE,
  T_DATE, T_PAIR, T_POINT, T_TIME, T_MONEY, T_TAG, T_URL, T_EMAIL, T_HEX, T_RAW_STRING, T_REF
};
static_assert(T_REF == kTokenClassCount - 1);

// Built from the automaton's rules in lexer_tables_data.cpp.
extern const std::array<u32, 256> byte_classes;
extern const std::array<u8, kStateCount * kClassCount> transitions;
// The same transitions indexed by state * 256 + byte, so the token loop reads one table per byte
// for the next state.
extern const std::array<u8, kByteTransitionCount> byte_transitions;
// Datatype (a TypeId, 0 for none) of every scanning and terminal state.
extern const std::array<u8, kTerminalBase + kTokenClassCount> state_types;

inline u8 class_of(u8 byte) { return static_cast<u8>(byte_classes[byte]); }

// The bytes after which a path closes (by class), besides the end of the input.
inline bool path_terminator_q(u8 byte) {
  switch (class_of(byte)) {
    case 0: case 1: case 4: case 5: case 6: case 7: case 8: case 10: case 13: case 23: case 28:
    case 37: case 38: case 39:
      return true;
    default:
      return false;
  }
}

}  // namespace zel::lexer
