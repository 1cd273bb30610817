// The token loop: drives the automaton over the input, hands each token to its scanner and
// loader, and fires the prescan, scan and load events.
//
// Each byte costs one class read and one transition read; the loop never decodes UTF-8 (only word
// tokens that may hold Unicode spaces are decoded).
#include "services/lexer_internal.h"

namespace zel::lexer {

namespace {

struct Cut {
  u8 terminal;
  u8 previous;
  u32 flags;
  const u8* start;
  const u8* end;
  i32 line;
  i32 lines_before;  // LFs in the skipped whitespace
};

// LFs in [p, end).
i32 count_new_lines(const u8* p, const u8* end) {
  i32 n = 0;
  for (; p < end; ++p) n += *p == '\n';
  return n;
}

// Runs the automaton from the entry state until a terminal state. From the start state the
// leading whitespace (the bytes that keep it there) is skipped by a loop of its own, so the
// automaton's loop only reads the class entry, gathers the flags and takes the transition; the
// LFs inside the token are counted afterwards, when its flags show one.
Cut cut_token(const LexerState& s) {
  const u8* p = s.position;
  const u8* end = s.input_end;
  u8 state = s.entry_state;
  i32 lines_before = 0;
  if (state == kStartState) {
    for (; p < end && byte_transitions[*p] == kStartState; ++p) lines_before += *p == '\n';
  }
  const u8* start = p;
  u8 previous = state;
  u32 flags = 0;
  for (; p < end; ++p) {
    flags |= byte_classes[*p];
    previous = state;
    state = byte_transitions[state * 256 + *p];
    if (state >= kTerminalBase) break;
  }
  if (state < kTerminalBase) {
    previous = state;
    state = transitions[state * kClassCount + C_END];
  }
  flags &= flag::mask;
  i32 line = s.line + lines_before;
  if (flags & flag::new_line) line += count_new_lines(start, p);
  return {state, previous, flags, start, p, line, lines_before};
}

i32 event_type(i32 type, u8 cls) { return type != 0 ? type : -(cls + 1); }

// Runs a handler; answers false when it stopped the lexer quietly.
template <class F>
bool run_handler(F&& handler) {
  try {
    handler();
    return true;
  } catch (const QuietStop&) {
    return false;
  }
}

bool structural_q(u8 cls) { return cls <= T_STRING; }

// A token that is not processed (prescan mode, or a declined prescan event) still ends after
// its closing delimiter, which only its scanner would have consumed; otherwise that delimiter
// would start the next token (a point literal's ")" would even start it forever).
void skip_token(LexerState& s, const Token& t) {
  switch (t.cls) {
    case T_END:
      s.position = s.input_end;
      return;
    case T_FILE:
      if (t.end - t.start < 2 || t.start[1] != '"') return;
      break;
    case T_POINT:
      s.entry_state = kStartState;
      break;
    case T_BLOCK_OPEN: case T_BLOCK_CLOSE: case T_PAREN_OPEN: case T_PAREN_CLOSE:
    case T_BRACE_OPEN: case T_BRACE_CLOSE: case T_MAP_OPEN: case T_PATH: case T_CONSTRUCT:
    case T_COMMA: case T_STRING: case T_CHAR: case T_BINARY: case T_PERCENT: case T_TAG:
      break;
    default:
      return;
  }
  if (t.end < s.input_end) s.position = t.end + 1;
}

// Whether the run has one complete value at its top level.
bool one_value_q(const LexerState& s) {
  return s.level_start == s.head && s.tail - s.head <= 1;
}

}  // namespace

void scan_tokens(LexerState& s, bool one, bool prescan) {
  // One record for all tokens: each scanner sets every field its loader reads, so only the kind
  // is reset (zeroing the whole record per token costs more than cutting most tokens).
  Scanned scanned;
  const Handlers& handlers = lexer::handlers();
  for (;;) {
    const u8* iteration_start = s.position;
    const Cut cut = cut_token(s);
    Token token{static_cast<u8>(cut.terminal - kTerminalBase), cut.start, cut.end, cut.flags};
    s.position = s.token_end = cut.end;
    s.line = cut.line;
    // Only the LFs before the token mark its value as starting a new line; LFs inside a token
    // (binaries, raw strings, tags) do not.
    s.new_lines = cut.lines_before;
    s.previous_state = cut.previous;
    s.kind = -1;
    s.type = state_types[cut.terminal];
    s.quiet_stop = false;
    scanned.kind = -1;

    bool scanned_already = false;
    if (prescan && structural_q(token.cls)) {
      if (!run_handler([&] { handlers.scanners[token.cls](s, token, scanned, false); })) return;
      scanned_already = true;
    }

    if (token.cls == T_WORD && (token.start == token.end || *token.start >= 0x80)) {
      // Leading Unicode spaces are skipped; a bad UTF-8 sequence is left to the word scanner.
      const u8* first = skip_spaces(token.start, token.end);
      if (first) token.start = first;
      if (first == token.end) {
        if (s.position < s.input_end) continue;
        token.cls = T_END;
        s.type = 0;
      }
    }

    bool process = !prescan;
    if (s.trace.callback && s.entry_state != kBracedState) {
      const bool point_paren =
          token.cls == T_PAREN_OPEN && point_ahead_q(token.end + 1, s.input_end);
      process = point_paren || fire_event(s, Event::prescan, event_type(s.type, token.cls),
                                          nullptr, token.start, token.end);
    }

    if (!process && !scanned_already) skip_token(s, token);
    if (process && !scanned_already) {
      bool load_after = !(one && !s.load);
      const Scanner scanner = handlers.scanners[token.cls];
      if (token.cls <= T_COMMA) {
        if (!run_handler([&] { scanner(s, token, scanned, s.load); }) && !s.load) return;
        load_after = false;
      } else {
        const bool stopped = !run_handler([&] { scanner(s, token, scanned, false); });
        if (stopped && !s.load) return;
        if (stopped) {
          load_after = false;
        } else if (s.trace.callback) {
          load_after = fire_event(s, Event::scan, event_type(s.type, token.cls), nullptr,
                                  token.start, s.token_end);
        }
      }
      const Loader loader = handlers.loaders[token.cls];
      if (load_after && s.load && loader) {
        const bool done = run_handler([&] { run_loader(s, loader, token, scanned); });
        if (!done && !s.load) return;
      }
    }

    if (s.entry_state == kPathElementState && token.cls != T_PATH && token.cls != T_ERROR &&
        !s.quiet_stop) {
      if (!run_handler([&] { path_end_check(s); }) && !s.load) return;
    }

    if ((one || prescan) && s.type != 0 && s.entry_state != kPathElementState &&
        s.entry_state != kBracedState && token.cls != T_PATH && one_value_q(s)) {
      return;
    }

    s.last_type = s.type;
    if (s.position == iteration_start && s.position < s.input_end) {
      // Nothing was consumed (a declined error or prescan event at a one-byte token): step
      // over one character, or the same token would come back forever.
      const Decoded d = decode_utf8(iteration_start, s.input_end);
      s.position = iteration_start + d.length;
    }
    if (s.position >= s.input_end) {
      if (s.entry_state == kBracedState && s.type == 0) {
        throw_error(s, s.brace_start, s.input_end, TYPE_STRING);
      }
      return;
    }
  }
}

}  // namespace zel::lexer
