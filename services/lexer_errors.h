// Syntax errors of the lexer: what a bad token raises, with the near text and line that the
// message shows, and the quiet stop of the modes that only scan.
//
// Error kinds by the type given to `throw_error`: a datatype id gives `invalid`; the negative
// codes below give the other ids of the syntax category.
#pragma once
#include <string>
#include "runtime/fire.h"
#include "services/lexer_state.h"

namespace zel::lexer {

inline constexpr i32 kBadChar = -1;
inline constexpr i32 kMalconstruct = -2;
inline constexpr i32 kMissing = -3;
inline constexpr i32 kMissingAtEnd = -4;

// A syntax error on its way to becoming an `error!` value of category syntax. Its arguments:
// `line_text` "(line N)", then for `invalid` the datatype, for `missing` the expected character,
// then the near text.
struct SyntaxError {
  int id;
  u8 datatype;        // invalid: the datatype
  char expected;      // missing: the expected character (0 for none)
  i32 line;
  std::string line_text;
  std::string near;
};

// Thrown through handlers to stop a run without raising (scan and prescan modes, or an error
// declined by the trace callback). Never leaves the lexer.
struct QuietStop {};

// Raises the error for `type` from `start` (null: the innermost level's opener) to `end`, or
// stops quietly. Never returns.
[[noreturn]] void throw_error(LexerState& s, const u8* start, const u8* end, i32 type);

// The near text: whole UTF-8 characters from `start`, up to an LF or `end`, stopping once at
// least 30 bytes are taken.
std::string near_text(const u8* start, const u8* end);

}  // namespace zel::lexer
