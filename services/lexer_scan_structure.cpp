// Scanners of the structural tokens: end of input, errors, blocks, parens, maps, paths,
// construction literals, comments and commas.
#include "datatypes/registry.h"
#include "services/lexer.h"
#include "services/lexer_internal.h"

namespace zel::lexer {

namespace {

// Consumes the rest of the input.
void scan_end(LexerState& s, const Token&, Scanned&, bool) { s.position = s.input_end; }

void scan_error(LexerState& s, const Token& t, Scanned&, bool) {
  // The error's type comes from the state the scanner was in before it failed; when there is none,
  // the byte is reported as a bad character.
  const i32 type = state_types[s.previous_state];
  if (s.entry_state == kPointState) s.entry_state = kStartState;  // the literal is abandoned
  if (type == 0) throw_error(s, t.start, t.end, kBadChar);
  const u8* start = t.start;
  // Blocks, parens and paths are reported with no start, and a braced string is reported from its
  // opening brace.
  if (type == TYPE_BLOCK || type == TYPE_PAREN || path_type_q(type)) start = nullptr;
  if (s.entry_state == kBracedState && s.brace_start) start = s.brace_start;
  throw_error(s, start, t.end, type);
}

void scan_block_open(LexerState& s, const Token& t, Scanned&, bool) {
  open_level(s, TYPE_BLOCK, t.end, t.end + 1);
  s.position = t.end + 1;
}

void scan_block_close(LexerState& s, const Token& t, Scanned&, bool) {
  close_level(s, t.end + 1, TYPE_BLOCK, false);
  s.position = t.end + 1;
}

void scan_paren_open(LexerState& s, const Token& t, Scanned&, bool) {
  s.position = t.end + 1;
  // When a point follows the "(", no level opens: the point state scans it next, and s.new_lines
  // is saved here and restored by scan_point.
  if (point_ahead_q(t.end + 1, s.input_end)) {
    s.point_new_lines = s.new_lines;
    s.type = 0;
    s.entry_state = kPointState;
    return;
  }
  open_level(s, TYPE_PAREN, t.end, t.end + 1);
}

void scan_paren_close(LexerState& s, const Token& t, Scanned&, bool) {
  close_level(s, t.end + 1, TYPE_PAREN, false);
  s.position = t.end + 1;
}

void scan_map_open(LexerState& s, const Token& t, Scanned&, bool) {
  // A map opens only when "#" is its first byte.
  if (*t.start != '#') invalid(s, t, TYPE_MAP);
  open_level(s, TYPE_MAP, t.start, t.end + 1);
  s.position = t.end + 1;
}

// A leading "'" makes a lit-path and ":" a get-path, and that byte is left out of the first
// element. The element loads as a word only when load is set and any trace callback accepts the
// scan event.
void scan_path(LexerState& s, const Token& t, Scanned& scanned, bool load) {
  u8 kind = TYPE_PATH;
  const u8* first = t.start;
  if (*first == '\'') kind = TYPE_LIT_PATH, ++first;
  else if (*first == ':') kind = TYPE_GET_PATH, ++first;
  open_level(s, kind, t.start, t.end);
  s.kind = TYPE_WORD;
  if (load && (!s.trace.callback || fire_event(s, Event::scan, TYPE_WORD, nullptr, first, t.end))) {
    scanned.kind = TYPE_WORD;
    scanned.text = TextContent{first, t.end, 1, static_cast<u32>(t.end - first), false, false};
    // The colon flag is dropped from the element word.
    load_value(s, T_WORD, Token{T_WORD, first, t.end, t.flags & ~flag::colon}, scanned);
  }
  // Later elements are scanned in the path element state.
  s.entry_state = kPathElementState;
  s.position = t.end + 1;
}

// A registered type's name (without its "!"), letter case ignored on both sides.
bool same_name_q(const u8* p, const u8* end, const datatype::TypeRecord& record) {
  // The lengths must match before any bytes are compared.
  if (end - p != record.name_length) return false;
  for (i32 i = 0; i < record.name_length; ++i) {
    if (lower(p[i]) != lower(static_cast<u8>(record.name[i]))) return false;
  }
  return true;
}

// Tries true, false, none and unset first, ignoring case, then registered type names with or
// without a trailing "!"; type codes run from 1 to the lower of highest() and TYPE_COUNT - 1.
bool find_construct(const u8* p, const u8* end, Scanned& scanned) {
  static constexpr struct {
    const char* name;
    Construct value;
    u8 type;
  } kNames[] = {{"true", Construct::logic_true, TYPE_LOGIC},
                {"false", Construct::logic_false, TYPE_LOGIC},
                {"none", Construct::none, TYPE_NONE},
                {"unset", Construct::unset, TYPE_UNSET}};
  for (const auto& n : kNames) {
    if (equal_ignoring_case(p, end, n.name)) {
      scanned.construct = n.value, scanned.kind = n.type;
      return true;
    }
  }
  const u8* name_end = (end > p && end[-1] == '!') ? end - 1 : end;
  const u32 highest = datatype::highest();
  for (u32 type = 1; type <= highest && type < TYPE_COUNT; ++type) {
    const datatype::TypeRecord& record = datatype::record(type);
    if (record.name && same_name_q(p, name_end, record)) {
      scanned.construct = Construct::datatype, scanned.kind = TYPE_DATATYPE;
      scanned.construct_type = static_cast<u8>(type);
      return true;
    }
  }
  return false;
}

void scan_construct(LexerState& s, const Token& t, Scanned& scanned, bool load) {
  // The first two bytes of the token are skipped before the name is matched.
  if (!find_construct(t.start + 2, t.end, scanned)) throw_error(s, t.start, t.end, kMalconstruct);
  s.type = scanned.kind;
  s.position = t.end + 1;
  if (load) load_value(s, T_CONSTRUCT, t, scanned);
}

void scan_comment(LexerState& s, const Token& t, Scanned&, bool) {
  // The event gets -(T_COMMENT + 1) where other scan events pass a type; a comment loads nothing.
  if (s.trace.callback) fire_event(s, Event::scan, -(T_COMMENT + 1), nullptr, t.start, t.end);
}

void scan_comma(LexerState& s, const Token& t, Scanned&, bool) {
  // Inside a paren, the first comma turns the level into a 2-D point with a count of 1 in the
  // upper 16 bits of data2, and a comma in a 2-D point level adds 1 there; anywhere else a comma
  // is an error.
  Cell* marker = innermost_marker(s);
  const u8 level = marker ? level_type_of(marker) : 0;
  if (level == TYPE_POINT2D) {
    marker->data2 += 1u << 16;
  } else if (level == TYPE_PAREN) {
    marker->data2 = TYPE_POINT2D | (1u << 16);
  } else {
    throw_error(s, t.end, t.end + 1, TYPE_POINT2D);
  }
  s.position = t.end + 1;
}

}  // namespace


// Needs more than 3 bytes. It scans blanks, "#", signs, ".", digits and the letters A, E, F, I, N
// in either case, and answers true if the first other byte is "," or no other byte is found: "1,
// 2)" is a point, while "x, y)" is not.
bool point_ahead_q(const u8* p, const u8* end) {
  if (end - p <= 3) return false;
  for (; p < end; ++p) {
    const u8 b = *p;
    const bool in_set = b == '\t' || b == ' ' || b == '#' || b == '+' || b == '-' || b == '.' ||
                        digit_q(b) || b == 'A' || b == 'E' || b == 'F' || b == 'I' || b == 'N' ||
                        b == 'a' || b == 'e' || b == 'f' || b == 'i' || b == 'n';
    if (!in_set) return b == ',';
  }
  return true;
}

void path_end_check(LexerState& s) {
  const u8* p = s.position;
  const u8* end = s.input_end;
  // At the end or at a terminator the path closes; a ":" there makes it a set-path, unless "/"
  // follows the ":".
  if (p >= end || path_terminator_q(*p)) {
    if (p < end && *p == ':') {
      if (p + 1 < end && p[1] == '/') throw_error(s, nullptr, p + 1, TYPE_PATH);
      s.position = p + 1;
      close_level(s, p + 1, TYPE_SET_PATH, false);
    } else {
      close_level(s, p, -1, false);
    }
    return;
  }
  // Only "/" separates elements; a path cannot end with it.
  s.position = p + 1;
  // Otherwise the byte must be "/" with more input after it; position has already moved past it.
  if (p + 1 >= end || *p != '/') throw_error(s, nullptr, p + 1, TYPE_PATH);
}

void register_structure_scanners(Scanner* table) {
  table[T_END] = scan_end;
  table[T_ERROR] = scan_error;
  table[T_BLOCK_OPEN] = scan_block_open;
  table[T_BLOCK_CLOSE] = scan_block_close;
  table[T_PAREN_OPEN] = scan_paren_open;
  table[T_PAREN_CLOSE] = scan_paren_close;
  table[T_MAP_OPEN] = scan_map_open;
  table[T_PATH] = scan_path;
  table[T_CONSTRUCT] = scan_construct;
  table[T_COMMENT] = scan_comment;
  table[T_COMMA] = scan_comma;
}

}  // namespace zel::lexer
