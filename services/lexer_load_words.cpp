// Value loaders of the word-like tokens and of construction literals. Words of every kind,
// refinements and issues name the symbol of their UTF-8 text (case variants alias the first
// spelling) and are bound to the global context, where a new word is added on first use.
#include "datatypes/context.h"
#include "datatypes/word.h"
#include "runtime/symbols.h"
#include "services/lexer_load.h"

namespace zel::lexer {

namespace {

void load_word(LexerState& s, const Token&, const Scanned& v) {
  const u8* text = v.text.start;
  const u32 length = static_cast<u32>(v.text.end - text);
  WordTable::Key key{};
  if (length) {
    if (!s.words) s.words = std::make_unique<WordTable>();
    key = WordTable::key_of(text, length, s.input_end);
    if (const WordTable::Binding* known = s.words->find(key, text, length)) {
      Cell* cell = new_cell(s);
      cell->header |= static_cast<u32>(v.kind);
      cell->data1 = context::global();
      cell->data2 = static_cast<u32>(known->symbol);
      cell->data3 = known->index;
      return;
    }
  }
  const i32 symbol = symbol_table::make(reinterpret_cast<const char*>(text),
                                        static_cast<i32>(length));
  Cell* cell = new_cell(s);
  if (context::global() == 0) {
    // Before the global context exists (the runtime's own start, tests of the datatypes
    // alone): an unbound word.
    cell->header |= static_cast<u32>(v.kind);
    cell->data2 = static_cast<u32>(symbol);
    cell->data3 = kNoWordIndex;
    return;
  }
  word::make_at(symbol, cell);
  cell::set_type(cell, static_cast<u32>(v.kind));
  if (length) s.words->add(key, text, length, {symbol, cell->data3});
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
