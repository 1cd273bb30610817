// Measuring the text of string-like tokens: validates its UTF-8 (and caret escapes when they
// are escapes) and finds the character unit and the length a loader needs.
#pragma once
#include "services/lexer_internal.h"

namespace zel::lexer {

// Raises invalid `kind` on a bad UTF-8 sequence or escape.
TextContent measure_text(LexerState& s, const Token& t, const u8* start, const u8* end,
                         bool escapes, i32 kind);
// The same with an explicit flag word (braced strings use the braces' OR of flags).
TextContent measure_text_flags(LexerState& s, const Token& t, const u8* start, const u8* end,
                               bool escapes, i32 kind, u32 flags);

}  // namespace zel::lexer
