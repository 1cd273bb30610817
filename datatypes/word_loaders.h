// Where words meet the lexer: the conversions of text to words that run the lexer.
#pragma once
#include "runtime/cell.h"

namespace zel::word {

// The datatype id of the token the word's name forms (error! when it forms none).
u32 scan_type(const Cell* word);
// The first value the text loads as, which must be an any-word (else `invalid-chars`).
Cell load_string_word(const Cell* text);

}  // namespace zel::word
