// The lexer's entry points for sources given as values, and the raising of its syntax errors as
// language errors.
//
// `scan_series` is the road for `do` of a string, string-to-block conversions and `transcode`:
// the source's characters (a string! of any unit, or a binary!'s bytes) are first written as
// UTF-8 into the lexer's scratch space, which the collector never moves, and the run reads
// that copy. Syntax errors leave as language errors of category syntax (`raise`).
#pragma once
#include "services/lexer.h"

namespace zel::lexer {

// Runs `lexer::scan` over `length` units of the source from its head (-1, or more than there
// are: up to its tail). A string source counts the consumed length and the positions its trace
// callback sees (token extent, `input`) in characters from its head, a binary source in bytes.
// The source and `result` must be collector roots.
i32 scan_series(Cell* result, Cell* source, i32 length, const ScanOptions& options,
                u32* consumed);

// Raises the syntax error as a language error: id `invalid` with (the line text, the datatype,
// the near text), `bad-char` and `malconstruct` with (the line text, the near text), `missing`
// with (the line text, the expected character, the near text).
[[noreturn]] void raise(const SyntaxError& error);

// Loads the one value the whole string holds (from its head) into `target`, which becomes a
// block holding it: answers that value's cell in the block, the shared none cell when the
// string holds more than one value (the lexer stopped before its end), or `target` turned
// into unset! when the string holds no value.
Cell* load_string(Cell* string, Cell* target);
// `load_string` into the current call's result slot (its arguments base).
Cell* load_string_arg(Cell* string);
// A copy of the one value the string holds, none! when it holds several or none; for makers of
// values held wholly in their cell (the loading block is dropped).
Cell load_scalar(Cell* string);

}  // namespace zel::lexer
