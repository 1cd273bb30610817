// Value loaders of the word-like tokens and of construction literals. Words of every kind,
// refinements and issues name the symbol of their UTF-8 text (case variants alias the first
// spelling) and are bound to the global context, where a new word is added on first use.
#include "datatypes/word.h"
#include "runtime/symbols.h"
#include "services/lexer_load.h"

namespace zel::lexer {

namespace {

void load_word(LexerState& s, const Token&, const Scanned& v) {
  const TextContent& text = v.text;
  const i32 symbol = symbol_table::make(reinterpret_cast<const char*>(text.start),
                                        static_cast<i32>(text.end - text.start));
  Cell* cell = new_cell(s);
  word::make_at(symbol, cell);
  cell::set_type(cell, static_cast<u32>(v.kind));
}

void load_construct(LexerState& s, const Token&, const Scanned& v) {
  Cell* cell = new_cell(s);
  switch (v.construct) {
    case Construct::logic_true: cell->header |= TYPE_LOGIC, cell->data1 = 1; return;
    case Construct::logic_false: cell->header |= TYPE_LOGIC; return;
    case Construct::none: cell->header |= TYPE_NONE; return;
    case Construct::unset: cell->header |= TYPE_UNSET; return;
    case Construct::datatype: cell->header |= TYPE_DATATYPE, cell->data1 = v.construct_type;
  }
}

}  // namespace

void register_word_loaders(Loader* table) {
  table[T_WORD] = load_word;
  table[T_REFINEMENT] = load_word;
  table[T_ISSUE] = load_word;
  table[T_CONSTRUCT] = load_construct;
}

}  // namespace zel::lexer
