// The lexer's loaders for the word tokens (every word type, issues, refinements), and the
// conversions of text to words that run the lexer: `word/scan-type` and make/to from strings.
#include "datatypes/word_loaders.h"

#include <string>

#include "datatypes/constants.h"
#include "datatypes/context.h"
#include "datatypes/symbol.h"
#include "datatypes/word.h"
#include "evaluator/stack.h"
#include "runtime/fire.h"
#include "runtime/roots.h"
#include "runtime/string_encoding.h"
#include "runtime/symbols.h"
#include "services/lexer.h"
#include "services/lexer_errors.h"
#include "services/lexer_state.h"
#include "services/lexer_tables.h"
#include "services/lexer_token.h"

namespace zel::word {

namespace {

i32 symbol_of(const lexer::Scanned& scanned) {
  return symbol::make_from_buffer(scanned.text.start,
                                  static_cast<i32>(scanned.text.end - scanned.text.start));
}

// Stores the value in a new cell of the run, keeping the new-line mark the lexer gives it.
void append(lexer::LexerState& s, const Cell& value) {
  Cell* c = lexer::new_cell(s);
  const u32 new_line = c->header & kNewLineFlag;
  *c = value;
  c->header |= new_line;
}

// Words made from names are bound in the global context; a refinement names no context.
void load_word(lexer::LexerState& s, const lexer::Token&, const lexer::Scanned& scanned) {
  Cell w{TYPE_UNSET, 0, 0, 0};
  make_at(symbol_of(scanned), &w);
  cell::set_type(&w, static_cast<u32>(scanned.kind));
  append(s, w);
}

void load_issue(lexer::LexerState& s, const lexer::Token&, const lexer::Scanned& scanned) {
  const Cell c{TYPE_ISSUE, context::global(), static_cast<u32>(symbol_of(scanned)), 0xFFFFFFFF};
  append(s, c);
}

void load_refinement(lexer::LexerState& s, const lexer::Token&, const lexer::Scanned& scanned) {
  const Cell c{TYPE_REFINEMENT, 0, static_cast<u32>(symbol_of(scanned)), 0xFFFFFFFF};
  append(s, c);
}

// The UTF-8 text of a string value, copied out of the arena.
std::string utf8_of(const Cell* text) {
  Cell t = *text;
  CellRoot keep(t);
  i32 length = -1;
  const u8* bytes = unicode::to_utf8_buffer(&t, length, false);
  return std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
}

}  // namespace

void register_loaders() {
  lexer::set_loader(lexer::T_WORD, &load_word);
  lexer::set_loader(lexer::T_ISSUE, &load_issue);
  lexer::set_loader(lexer::T_REFINEMENT, &load_refinement);
}

u32 scan_type(const Cell* word) {
  i32 length = 0;
  const std::string name(symbol_table::name(static_cast<i32>(word->data2), &length));
  lexer::ScanOptions options;
  options.one = true;
  options.scan = true;
  return static_cast<u32>(lexer::scan(nullptr, reinterpret_cast<const u8*>(name.data()),
                                      static_cast<u32>(name.size()), options, nullptr));
}

Cell load_string_word(const Cell* text) {
  const std::string source = utf8_of(text);
  Cell result = constants::none_value;
  CellRoot keep(result);
  lexer::ScanOptions options;
  options.one = true;
  try {
    lexer::scan(&result, reinterpret_cast<const u8*>(source.data()),
                static_cast<u32>(source.size()), options, nullptr);
  } catch (const lexer::SyntaxError&) {
    result = constants::none_value;
  }
  if (!any_word_q(type_of(&result))) fire(ErrorCategory::script, script_error::invalid_chars);
  return result;
}

}  // namespace zel::word
