// Scanners of text tokens: quoted, braced and raw strings, files and characters.
#include "services/lexer_measure.h"

namespace zel::lexer {

namespace {

// Scanners for quoted, braced, raw, file and char tokens set the run's kind and fill `scanned`
// with measured text or a code point. Where a token stops at a closing delimiter, they move
// `position` past it. A braced string spans several tokens: scan_brace_open raises a depth counter
// and sets the braced entry state, and scan_brace_close lowers it. Only when the depth returns to
// zero does it measure, report and load the whole string. A raw string's closing percent signs
// must match its opening ones, so its scanner may search past the token. register_text_scanners
// installs all six in the class-indexed table.
void scan_string(LexerState& s, const Token& t, Scanned& scanned, bool) {
  s.kind = scanned.kind = TYPE_STRING;
  // The text starts past the opening quote and ends at the closing quote at t.end, which the next
  // line steps over.
  scanned.text = measure_text(s, t, t.start + 1, t.end, true, TYPE_STRING);
  s.position = t.end + 1;
}

void scan_brace_open(LexerState& s, const Token& t, Scanned&, bool) {
  // Only the outermost "{" fires the open event and records where the string starts; nested braces
  // only count depth.
  if (s.brace_depth == 0) {
    if (s.trace.callback) fire_event(s, Event::open, TYPE_STRING, nullptr, t.end, t.end + 1);
    s.brace_start = t.end;
    // Remembers whether LFs preceded the outermost brace, because the new-line count is set from
    // this flag when the whole string is loaded.
    s.brace_flags = s.new_lines > 0 ? flag::brace_new_line : 0;
  }
  ++s.brace_depth;
  s.brace_flags |= t.flags;
  s.entry_state = kBracedState;
  s.position = t.end + 1;
}

void finish_braces(LexerState& s) {
  s.brace_start = nullptr;
  s.brace_flags = 0;
  s.entry_state = kStartState;
}

void scan_brace_close(LexerState& s, const Token& t, Scanned& scanned, bool load) {
  --s.brace_depth;
  s.brace_flags |= t.flags;
  s.position = t.end + 1;
  // While still nested only the depth changes. If the input ends right after this "}", as in
  // "{a{b}", the string can never close, and the error spans from the outer "{" to the end of
  // input.
  if (s.brace_depth > 0) {
    if (t.end + 1 >= s.input_end) throw_error(s, s.brace_start, s.input_end, TYPE_STRING);
    return;
  }
  // The braces are closed before anything can raise, so that a declined error leaves no
  // half-open string behind.
  const u8* open = s.brace_start;
  const u32 flags = s.brace_flags;
  finish_braces(s);
  const Token whole{T_BRACE_CLOSE, open, t.end + 1, flags};
  s.type = s.kind = scanned.kind = TYPE_STRING;
  if (s.trace.callback) fire_event(s, Event::close, TYPE_STRING, nullptr, open, t.end + 1);
  const auto measure = [&] {
    scanned.text = measure_text_flags(s, whole, open + 1, t.end, true, TYPE_STRING, flags);
  };
  if (!load) {
    measure();
    if (s.trace.callback) fire_event(s, Event::scan, TYPE_STRING, nullptr, open, t.end + 1);
  } else if (!s.trace.callback ||
             fire_event(s, Event::scan, TYPE_STRING, nullptr, open, t.end + 1)) {
    measure();
    const i32 new_lines = s.new_lines;
    // The loaded value's new-line flag follows the LFs before the opening brace, not those inside
    // the string; the run's count is put back afterwards.
    s.new_lines = (flags & flag::brace_new_line) ? 1 : 0;
    load_value(s, T_BRACE_CLOSE, whole, scanned);
    s.new_lines = new_lines;
  }
}

int count_percents(const u8* p, const u8* end) {
  int n = 0;
  while (p + n < end && p[n] == '%') ++n;
  return n;
}

// The "}" followed by n "%" signs that closes a raw string, searched from p; null when none.
const u8* find_raw_close(const u8* p, const u8* end, int n) {
  for (; p < end; ++p) {
    if (*p == '}' && count_percents(p + 1, end) >= n) return p;
  }
  return nullptr;
}

void scan_raw_string(LexerState& s, const Token& t, Scanned& scanned, bool load) {
  const int n = count_percents(t.start, t.end);
  const u8* open = t.start + n;  // the "{"
  const u8* close = t.end;
  while (close > open && close[-1] == '%') --close;
  const int m = static_cast<int>(t.end - close);
  --close;  // the "}"
  if (m > n) invalid(s, t, TYPE_STRING);
  const u8* after = t.end;
  if (m < n) {
    // Too few percents means that "}" belongs to the text. For "%%{a}% b}%%" the token stops after
    // "}%", so m = 1. The search then finds "}%%" further on, giving the text "a}% b".
    close = find_raw_close(t.end, s.input_end, n);
    if (!close) throw_error(s, t.start, s.input_end, TYPE_STRING);
    after = close + 1 + n;
  }
  s.position = s.token_end = after;
  s.kind = scanned.kind = TYPE_STRING;
  const Token whole{T_RAW_STRING, t.start, after, t.flags};
  scanned.text = measure_text(s, whole, open + 1, close, false, TYPE_STRING);
  if (!load && s.trace.callback) {
    fire_event(s, Event::open, TYPE_STRING, nullptr, t.start, open + 1);
    fire_event(s, Event::close, TYPE_STRING, nullptr, t.start, after);
  }
}

void scan_file(LexerState& s, const Token& t, Scanned& scanned, bool) {
  s.kind = scanned.kind = TYPE_FILE;
  // Quoted form: the byte after the first must be a quote and the closing quote must sit at t.end
  // inside the input; the text skips both leading bytes.
  if (t.end - t.start >= 2 && t.start[1] == '"') {
    if (t.end >= s.input_end || *t.end != '"') invalid(s, t, TYPE_FILE);
    scanned.text = measure_text(s, t, t.start + 2, t.end, true, TYPE_FILE);
    s.position = t.end + 1;
    return;
  }
  scanned.text = measure_text(s, t, t.start + 1, t.end, false, TYPE_FILE);
  scanned.text.percent_coded = (t.flags & flag::percent) != 0;
}

void scan_char(LexerState& s, const Token& t, Scanned& scanned, bool) {
  const u8* content = t.start + 2;
  if (t.end - t.start < 2 || t.start[0] != '#' || t.start[1] != '"' || content >= t.end ||
      t.end >= s.input_end || *t.end != '"') {
    invalid(s, t, TYPE_CHAR);
  }
  i32 code_point;
  const u8* next;
  if (*content == '^') {
    const Escape e = decode_escape(content + 1, t.end);
    code_point = e.code_point, next = e.next;
  } else {
    const Decoded d = decode_utf8(content, t.end);
    code_point = d.code_point, next = content + d.length;
  }
  // The content must decode to exactly one code point ending at the closing quote, so "#"ab"" is
  // rejected because next stops before t.end. Negative values and values above 0x10FFFF are
  // rejected too.
  if (code_point < 0 || code_point > 0x10FFFF || next != t.end) invalid(s, t, TYPE_CHAR);
  s.kind = scanned.kind = TYPE_CHAR;
  scanned.integer = code_point;
  s.position = t.end + 1;
}

}  // namespace

void register_text_scanners(Scanner* table) {
  table[T_STRING] = scan_string;
  table[T_BRACE_OPEN] = scan_brace_open;
  table[T_BRACE_CLOSE] = scan_brace_close;
  table[T_RAW_STRING] = scan_raw_string;
  table[T_FILE] = scan_file;
  table[T_CHAR] = scan_char;
}

}  // namespace zel::lexer
