// The lexer's entry points: the one road from UTF-8 source text to values.
//
// A run cuts its input into tokens with the table-driven automaton, recognises each token
// (checking it fully) and, when loading, builds its value through the loader registered for
// its token class (lexer_token.h). Blocks, parens, maps and paths are tracked as levels in the
// shared cell buffer and turned into values by the registered level builder.
//
// Modes: load (values are built), scan (tokens are only checked; answers the type of the first
// value) and prescan (only nesting and delimiters are followed). In scan and prescan modes an
// invalid token makes the answer `error!` instead of raising.
#pragma once
#include "services/lexer_errors.h"

namespace zel::lexer {

struct ScanOptions {
  bool one = false;      // stop after one complete value (/next, /one, /scan)
  bool prescan = false;  // follow only nesting and delimiters
  bool scan = false;     // check tokens without building values
  bool wrap = false;     // with `one`, give the value wrapped in a block
  bool string_source = false;  // the input came from a string!: consumed counts code points
  Trace trace{};
  // A block (a collector root, e.g. a stack slot) that receives the loaded values at its tail;
  // the result is then that block. A syntax error leaves the top-level values completed before
  // it appended there.
  Cell* into = nullptr;
};

// Makes the cell buffer, fills the token handler tables and installs the collector root;
// once, at start-up.
void init();

// Runs the lexer over [input, input + size). In load mode the values go to `result` (when
// given): the first value itself with `one` and not `wrap`, else a block! of the top-level
// values (this needs the level builder; without one `result` is left as is). With `into` the
// values are appended to that block instead. Writes the
// consumed length (bytes, or code points for a string source) to `consumed` when given.
// Answers the type of the last token (0 for none, error! for an invalid one in scan and
// prescan modes). Syntax errors of load mode are thrown as `SyntaxError`; any other exception
// passes through after the run's cells are dropped.
i32 scan(Cell* result, const u8* input, u32 size, const ScanOptions& options, u32* consumed);

// Marks every value cell of the active runs (level markers are skipped); installed as the
// collector's lexer root by `init`.
void mark_roots();

}  // namespace zel::lexer
