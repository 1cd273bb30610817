// Delivery of trace events to the run's callback, and value loading with its load event.
#include "services/lexer_internal.h"

namespace zel::lexer {

namespace {

u32 offset(const LexerState& s, const u8* p) { return static_cast<u32>(p - s.input_start); }

}  // namespace

bool fire_event(LexerState& s, Event event, i32 type, const Cell* value, const u8* start,
                const u8* end) {
  if (event == Event::scan && type == TYPE_ERROR) event = Event::error;
  // With no callback, or the event masked out, the lexer goes on as if answered true.
  if (!s.trace.callback || !(s.trace.mask & event_bit(event))) return true;
  // The extent of a point token starts one byte earlier than the cut start.
  if (event == Event::scan && (type == TYPE_POINT2D || type == TYPE_POINT3D)) --start;
  if (event == Event::prescan) {
    // An error seen while inside a braced string is reported from the brace's opening.
    if (type == TYPE_ERROR && s.entry_state == kBracedState && s.brace_start) {
      start = s.brace_start;
    } else if (type == TYPE_POINT2D) {
      --start, ++end;
      if (end > s.input_end) end = s.input_end;
    }
  }
  if (start < s.input_start) start = s.input_start;
  // The handler's input stands at the token's start for open events and for prescans of tokens
  // without a datatype; otherwise at its end.
  const bool at_start = event == Event::open || (event == Event::prescan && type <= 0);
  EventArgs args{event, type, s.line, offset(s, start), offset(s, end), value,
                 offset(s, at_start ? start : end)};
  const u32 input_before = args.input;
  const bool answer = s.trace.callback(s.trace.data, args);
  // Only a moved input repositions the lexer, clamped so the position never passes the input's
  // end.
  if (args.input != input_before) {
    const u32 size = offset(s, s.input_end);
    s.position = s.input_start + (args.input < size ? args.input : size);
  }
  return answer;
}

void fire_load_event(LexerState& s, u32 index, const Token& token) {
  // An unchanged tail means the loader appended no cell, so there is nothing to report.
  if (s.tail == index) return;
  const Cell* cell = cell_at(index);
  if (!fire_event(s, Event::load, static_cast<i32>(type_of(cell)), cell, token.start, token.end)) {
    drop_cells(s, index);
  }
}

bool load_value(LexerState& s, u8 loader_class, const Token& token, const Scanned& scanned) {
  const Loader loader = loader_of(loader_class);
  if (!loader) return false;
  run_loader(s, loader, token, scanned);
  return true;
}

}  // namespace zel::lexer
