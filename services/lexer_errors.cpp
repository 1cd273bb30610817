// Syntax errors and the quiet stop (lexer_errors.h).
#include "services/lexer_internal.h"

namespace zel::lexer {

namespace {

// Marks the token as an error and the stop as quiet (the token loop then skips its path check),
// and throws `QuietStop`, which the loop's `run_handler` catches.
[[noreturn]] void stop_quietly(LexerState& s) {
  s.type = TYPE_ERROR;
  s.quiet_stop = true;
  throw QuietStop{};
}

// The expected character comes from the level the error belongs to; a stray closer at the position
// (not at end) asks for the opener instead. Example: a block level with `]` under the position
// gives `[`, and at end gives `]`. Any other level gives 0.
char expected_char(const LexerState& s, i32 type) {
  const i32 level = s.error_type;
  const bool at_end = type == kMissingAtEnd;
  const u8 current = s.position < s.input_end ? *s.position : 0;
  if (level == TYPE_BLOCK || level == TYPE_MAP) return (!at_end && current == ']') ? '[' : ']';
  if (level == TYPE_PAREN || level == TYPE_POINT2D) return (!at_end && current == ')') ? '(' : ')';
  return 0;
}

// Answers the first positive value among the given type, the error level, the token's type and its
// kind, so negative error codes and the unset kind -1 are passed over.
i32 reported_type(const LexerState& s, i32 type) {
  for (i32 t : {type, s.error_type, s.type, s.kind}) {
    if (t > 0) return t;
  }
  return TYPE_ERROR;
}

}  // namespace

// Whole characters only: a byte that starts no valid UTF-8 sequence (the very thing the error
// may be about) is shown as U+FFFD, so that the error's text can always be made.
std::string near_text(const u8* start, const u8* end) {
  std::string text;
  const u8* p = start;
  // The size counts bytes, so a multi-byte character can carry the text past 30.
  while (p < end && *p != '\n' && text.size() < 30) {
    const Decoded d = decode_utf8(p, end);
    if (d.code_point < 0) {
      text += "\xEF\xBF\xBD";
    } else {
      text.append(reinterpret_cast<const char*>(p), d.length);
    }
    p += d.length;
  }
  return text;
}

void throw_error(LexerState& s, const u8* start, const u8* end, i32 type) {
  // Runs that do not load values never raise.
  if (!s.load) stop_quietly(s);
  if (!start) {
    const Cell* marker = innermost_marker(s);
    start = marker ? s.input_start + marker->data3 : s.input_start;
  }
  if (s.trace.callback) {
    const i32 reported = reported_type(s, type);
    if (s.entry_state == kPathElementState) {
      const Cell* marker = innermost_marker(s);
      if (marker && path_type_q(level_type_of(marker))) close_level(s, end, -1, true);
    }
    // A declined error event ends the run quietly instead of raising.
    if (!fire_event(s, Event::error, reported, nullptr, start, end)) stop_quietly(s);
  }
  const bool missing = type == kMissing || type == kMissingAtEnd;
  // A path has no closing character to name, so a missing closer inside one is reported as
  // `bad-char`.
  if (missing && path_type_q(s.error_type)) type = kBadChar;
  SyntaxError error{};
  error.line = s.line;
  error.line_text = "(line " + std::to_string(s.line) + ")";
  // The near text runs toward the input's end, not the token's end.
  error.near = near_text(start, s.input_end);
  if (type > 0) {
    error.id = syntax_error::invalid;
    error.datatype = static_cast<u8>(type);
  } else if (type == kBadChar) {
    error.id = syntax_error::bad_char;
  } else if (type == kMalconstruct) {
    error.id = syntax_error::malconstruct;
  } else {
    error.id = syntax_error::missing;
    error.expected = expected_char(s, type);
  }
  throw error;
}

}  // namespace zel::lexer
