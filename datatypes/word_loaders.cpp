// The conversions of text to words that run the lexer: `word/scan-type` and make/to from
// strings. (The lexer's own loaders make the word tokens.)
#include "datatypes/word_loaders.h"

#include <string>

#include "datatypes/constants.h"
#include "datatypes/context.h"
#include "datatypes/symbol.h"
#include "datatypes/word.h"
#include "runtime/fire.h"
#include "runtime/roots.h"
#include "runtime/stack.h"
#include "runtime/string_encoding.h"
#include "runtime/symbols.h"
#include "services/lexer.h"
#include "services/lexer_errors.h"
#include "services/lexer_state.h"
#include "services/lexer_tables.h"
#include "services/lexer_token.h"

namespace zel::word {

namespace {

// The UTF-8 text of a string value, copied out of the arena.
std::string utf8_of(const Cell* text) {
  Cell t = *text;
  CellRoot keep(t);
  i32 length = -1;
  const u8* bytes = unicode::to_utf8_buffer(&t, length, false);
  return std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
}

}  // namespace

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
