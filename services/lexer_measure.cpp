// Text measuring for the string-like tokens (lexer_measure.h).
#include "services/lexer_measure.h"

namespace zel::lexer {

namespace {

u8 unit_of_flags(u32 flags) {
  const u32 shift = flags >> 30;
  return static_cast<u8>(shift >= 2 ? 4 : 1u << shift);
}

// A "^(" run of more than 2 hex digits needs 2-byte units, of more than 4 digits 4-byte ones.
u8 escape_unit(const u8* p, const u8* end) {
  if (p >= end || *p != '(') return 1;
  int digits = 0;
  for (++p; p < end && hex_value(*p) >= 0; ++p) ++digits;
  if (p >= end || *p != ')') return 1;
  return digits > 4 ? 4 : digits > 2 ? 2 : 1;
}

}  // namespace

TextContent measure_text_flags(LexerState& s, const Token& t, const u8* start, const u8* end,
                               bool escapes, i32 kind, u32 flags) {
  escapes = escapes && (flags & flag::caret);
  TextContent text{start, end, unit_of_flags(flags), 0, escapes, false};
  // Any byte from 80h up is checked, not only lead bytes: a stray continuation byte copied as
  // it is would become a different character (or an invalid name) in the value.
  if (!escapes && !(flags & flag::non_ascii)) {
    text.length = static_cast<u32>(end - start);
    return text;
  }
  for (const u8* p = start; p < end;) {
    if (escapes && *p == '^') {
      if (text.unit < 4) {
        const u8 needed = escape_unit(p + 1, end);
        if (needed > text.unit) text.unit = needed;
      }
      const Escape e = decode_escape(p + 1, end);
      if (e.code_point < 0) throw_error(s, t.start, t.end, kind);
      p = e.next;
    } else {
      const Decoded d = decode_utf8(p, end);
      if (d.code_point < 0) throw_error(s, t.start, t.end, kind);
      p += d.length;
    }
    ++text.length;
  }
  return text;
}

TextContent measure_text(LexerState& s, const Token& t, const u8* start, const u8* end,
                         bool escapes, i32 kind) {
  return measure_text_flags(s, t, start, end, escapes, kind, t.flags);
}

}  // namespace zel::lexer
