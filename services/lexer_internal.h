// Internal interfaces shared by the lexer's token loop and its token scanners.
#pragma once
#include "services/lexer_errors.h"
#include "services/lexer_tables.h"
#include "services/lexer_text.h"

namespace zel::lexer {

// Recognises a token of one class: checks it, tracks nesting, sets the kind and the position
// where scanning resumes, and fills `scanned` for the loader. `load` tells whether values are
// being built (a few scanners then fire events or load parts themselves).
using Scanner = void (*)(LexerState& s, const Token& token, Scanned& scanned, bool load);
Scanner scanner_of(u8 token_class);

// The handler tables, filled at their first use; the token loop reads them once per run.
struct Handlers {
  Scanner scanners[kTokenClassCount]{};
  Loader loaders[kTokenClassCount]{};
  LevelBuilder builder = nullptr;
};
const Handlers& handlers();

// Fires an event (adjusted as the protocol says) and moves the position when the callback
// moved its input. True when the lexer goes on as usual.
bool fire_event(LexerState& s, Event event, i32 type, const Cell* value, const u8* start,
                const u8* end);
// Builds a value with the loader of `loader_class` and fires the load event; answers whether a
// loader existed.
bool load_value(LexerState& s, u8 loader_class, const Token& token, const Scanned& scanned);
// Fires the load event of the cell at `index` when one was appended; drops it when the
// callback declines it.
void fire_load_event(LexerState& s, u32 index, const Token& token);

// Builds a value with `loader` and fires the load event.
inline void run_loader(LexerState& s, Loader loader, const Token& token, const Scanned& scanned) {
  const u32 index = s.tail;
  loader(s, token, scanned);
  if (s.trace.callback) fire_load_event(s, index, token);
}

// After each path element: closes the path or consumes the separator before the next element.
void path_end_check(LexerState& s);
// Whether "(" at p starts a point literal.
bool point_ahead_q(const u8* p, const u8* end);

bool path_type_q(i32 type);
// Makes the cell buffer at first use.
void reserve_cells();

[[noreturn]] inline void invalid(LexerState& s, const Token& t, i32 type) {
  throw_error(s, t.start, t.end, type);
}

// Scanner groups, each filling its entries of the table.
void register_structure_scanners(Scanner* table);
void register_word_scanners(Scanner* table);
void register_text_scanners(Scanner* table);
void register_number_scanners(Scanner* table);
void register_binary_scanner(Scanner* table);
void register_date_scanner(Scanner* table);
void register_point_scanner(Scanner* table);
// The loaders whose makers exist, installed at initialisation.
void register_loaders(Loader* table);

// The token loop over the run's input (one value, or the whole input).
void scan_tokens(LexerState& s, bool one, bool prescan);

}  // namespace zel::lexer
