// Scanner of point literals "(x, y)" and "(x, y, z)": the token runs from after "(" to ")".
#include <cstring>

#include "services/lexer_internal.h"

namespace zel::lexer {

namespace {

bool blank_q(u8 b) { return b == ' ' || b == '\t'; }

const u8* skip_blanks(const u8* p, const u8* end) {
  while (p < end && blank_q(*p)) ++p;
  return p;
}

// Reads one component at p; answers the position after it and its trailing blanks.
const u8* component(LexerState& s, const u8* p, const u8* end, float* out) {
  p = skip_blanks(p, end);
  const u8* start = p;
  while (p < end && *p != ',' && *p != ')' && !blank_q(*p)) ++p;
  if (p == start) throw_error(s, start, end, TYPE_POINT2D);
  double value = 0;
  const bool special = std::memchr(start, '#', static_cast<size_t>(p - start)) != nullptr;
  const bool ok = special ? nan_inf_text(start, p, &value)
                          : float_syntax_q(start, p) && decimal_to_double(start, p, 0, &value);
  if (!ok) throw_error(s, start, p, TYPE_FLOAT);
  *out = static_cast<float>(value);
  return skip_blanks(p, end);
}

void scan_point(LexerState& s, const Token& t, Scanned& scanned, bool) {
  // The literal ends here even when a component is bad and the error is declined.
  s.entry_state = kStartState;
  s.position = t.end + 1;
  const u8* end = t.end + 1;  // the ")" is the last byte read
  const u8* p = component(s, t.start, end, &scanned.coords[0]);
  if (p >= end || *p != ',') throw_error(s, t.start, end, TYPE_POINT2D);
  p = component(s, p + 1, end, &scanned.coords[1]);
  scanned.dims = 2;
  if (p < end && *p == ',') {
    p = component(s, p + 1, end, &scanned.coords[2]);
    if (p >= end || *p != ')') throw_error(s, t.start, end, TYPE_POINT3D);
    scanned.dims = 3;
  } else if (p >= end || *p != ')') {
    throw_error(s, t.start, end, TYPE_POINT2D);
  }
  s.kind = s.type = scanned.kind = scanned.dims == 3 ? TYPE_POINT3D : TYPE_POINT2D;
  s.new_lines = s.point_new_lines;
}

}  // namespace

void register_point_scanner(Scanner* table) { table[T_POINT] = scan_point; }

}  // namespace zel::lexer
