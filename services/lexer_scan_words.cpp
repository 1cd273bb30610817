// Scanners of words and word-like tokens: words of every kind, issues, refinements,
// hexadecimal integers, urls, emails, refs and tags.
#include "services/lexer_internal.h"
#include "services/lexer_measure.h"

namespace zel::lexer {

namespace {

// Word-like token classes become typed results: each scanner checks a leading sigil or the flag
// word the automaton gathered, picks the datatype, and fills `scanned` with text past the sigil,
// or an integer for hex. scan_word alone may shorten its token at a Unicode space. It derives
// get-, set- and lit-words from colons and an apostrophe, asking colon_closes_path_element about a
// colon that ends a path element. register_word_scanners installs them in the class-indexed table.
bool colon_closes_path_element(const LexerState& s, const u8* end) {
  if (s.entry_state != kPathElementState || end >= s.input_end || *end != ':') return false;
  // True only in the path-element entry state, when a ":" directly follows the word and is itself
  // followed by the end of input or a path terminator.
  return end + 1 >= s.input_end || path_terminator_q(end[1]);
}

void scan_word(LexerState& s, const Token& t, Scanned& scanned, bool) {
  // Only a word with non-ASCII bytes can hold a Unicode space (or an invalid sequence).
  const u8* end = t.end;
  if (t.flags & flag::non_ascii) {
    end = find_space(t.start, t.end);
    if (!end) invalid(s, t, TYPE_WORD);
    // A Unicode space inside the token shortens it and scanning resumes at that space; a null
    // result from find_space rejects the word.
    if (end < t.end) s.position = s.token_end = end;
  }
  i32 kind = TYPE_WORD;
  const u8* text = t.start;
  const u8* text_end = end;
  if (t.flags & flag::colon) {
    const bool lead = *t.start == ':';
    const bool trail = end[-1] == ':';
    // ":a" becomes get-word "a" and "a:" becomes set-word "a". A colon at both ends raises an
    // error, and so does one at neither end unless colon_closes_path_element holds.
    if (lead && !trail) {
      kind = TYPE_GET_WORD, ++text;
    } else if (trail && !lead) {
      kind = TYPE_SET_WORD, --text_end;
    } else if (lead || trail || !colon_closes_path_element(s, end)) {
      throw_error(s, t.start, end, TYPE_WORD);
    }
  }
  if (*t.start == '\'') {
    // An apostrophe before a set-word, as in "'a:", is an error; otherwise "'a" becomes lit-word
    // "a".
    if (kind == TYPE_SET_WORD) throw_error(s, t.start, end, TYPE_LIT_WORD);
    kind = TYPE_LIT_WORD, ++text;
  }
  s.kind = s.type = kind;
  scanned.kind = kind;
  scanned.text = TextContent{text, text_end, 1, static_cast<u32>(text_end - text), false, false};
}

void scan_issue(LexerState& s, const Token& t, Scanned& scanned, bool) {
  if (*t.start != '#' || t.end - t.start < 2) invalid(s, t, TYPE_ISSUE);
  s.kind = scanned.kind = TYPE_ISSUE;
  scanned.text = measure_text(s, t, t.start + 1, t.end, false, TYPE_ISSUE);
}

void scan_refinement(LexerState& s, const Token& t, Scanned& scanned, bool) {
  if (*t.start != '/') invalid(s, t, TYPE_REFINEMENT);
  s.kind = scanned.kind = TYPE_REFINEMENT;
  scanned.text = measure_text(s, t, t.start + 1, t.end, false, TYPE_REFINEMENT);
}

void scan_hex(LexerState& s, const Token& t, Scanned& scanned, bool) {
  const u8* digits_end = t.end - 1;  // the "h"
  const long count = digits_end - t.start;
  if (!digit_q(*t.start) && count <= 1) invalid(s, t, TYPE_WORD);
  // Two to eight digits come before the "h", and eight hex digits fill 32 bits: "FFFFFFFFh" gives
  // 0xFFFFFFFF, stored as -1.
  if ((t.flags & (flag::sign | flag::apostrophe)) || count < 2 || count > 8) {
    invalid(s, t, TYPE_INTEGER);
  }
  u32 value = 0;
  for (const u8* p = t.start; p < digits_end; ++p) {
    const int v = hex_value(*p);
    if (v < 0) invalid(s, t, TYPE_INTEGER);
    // "1Fh" traces as 1, then 1 * 16 + 15 = 31.
    value = value * 16 + static_cast<u32>(v);
  }
  s.kind = scanned.kind = TYPE_INTEGER;
  scanned.integer = static_cast<i32>(value);
}

void scan_url(LexerState& s, const Token& t, Scanned& scanned, bool) {
  // A leading colon or apostrophe is reported against the get-word or lit-word type instead of
  // url.
  if (*t.start == ':') invalid(s, t, TYPE_GET_WORD);
  if (*t.start == '\'') invalid(s, t, TYPE_LIT_WORD);
  s.kind = scanned.kind = TYPE_URL;
  scanned.text = measure_text(s, t, t.start, t.end, false, TYPE_URL);
  scanned.text.percent_coded = (t.flags & flag::percent) != 0;
}

void scan_email(LexerState& s, const Token& t, Scanned& scanned, bool) {
  s.kind = scanned.kind = TYPE_EMAIL;
  scanned.text = measure_text(s, t, t.start, t.end, false, TYPE_EMAIL);
}

void scan_ref(LexerState& s, const Token& t, Scanned& scanned, bool) {
  s.kind = scanned.kind = TYPE_REF;
  scanned.text = measure_text(s, t, t.start + 1, t.end, false, TYPE_REF);
}

void scan_tag(LexerState& s, const Token& t, Scanned& scanned, bool) {
  if (*t.start != '<') invalid(s, t, TYPE_TAG);
  s.kind = scanned.kind = TYPE_TAG;
  scanned.text = measure_text(s, t, t.start + 1, t.end, false, TYPE_TAG);
  s.position = t.end + 1;
}

}  // namespace

void register_word_scanners(Scanner* table) {
  table[T_WORD] = scan_word;
  table[T_ISSUE] = scan_issue;
  table[T_REFINEMENT] = scan_refinement;
  table[T_HEX] = scan_hex;
  table[T_URL] = scan_url;
  table[T_EMAIL] = scan_email;
  table[T_REF] = scan_ref;
  table[T_TAG] = scan_tag;
}

}  // namespace zel::lexer
