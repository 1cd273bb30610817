// Internal interfaces of the value loaders: the groups that fill the loader table, the level
// builder, and the text loader shared by the string-like tokens.
//
// A loader appends exactly one cell to the run (`new_cell`, which carries the token's new-line
// flag) and builds the value in it; makers that allocate may run the collector, which marks the
// run's cells, so the new cell is only written through the pointer `new_cell` answered and no
// other cell of the run is appended meanwhile.
#pragma once
#include "services/lexer_internal.h"

namespace zel::lexer {

// A new cell of the run holding a string of `kind` (string!, file!, url!, tag!, email!, ref!)
// with the decoded content.
void load_text(LexerState& s, i32 kind, const TextContent& text);

void register_text_loaders(Loader* table);
void register_word_loaders(Loader* table);

// Turns the cells of a closed level into a block!, paren!, map! or path value.
void build_level(Cell* target, const Cell* cells, u32 count, u8 type);

}  // namespace zel::lexer
