// Where words meet the lexer: the loaders that build word, issue and refinement values from
// their tokens, and the conversions of text to words that run the lexer.
#pragma once
#include "runtime/cell.h"

namespace zel::word {

// Installs the loaders of the word token classes (once, at start-up).
void register_loaders();
// The datatype id of the token the word's name forms (error! when it forms none).
u32 scan_type(const Cell* word);
// The first value the text loads as, which must be an any-word (else `invalid-chars`).
Cell load_string_word(const Cell* text);

}  // namespace zel::word
