// Case-blind keyword comparison (keyword_names.h).
#include "view/backends/terminal/keyword_names.h"

#include "runtime/symbols.h"

namespace zel::gui {

namespace {

// Only ASCII A to Z are folded; other bytes compare unchanged.
char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool word_named_q(const Cell* word, std::string_view lower_name) {
  i32 length = 0;
  const char* name = symbol_table::name(static_cast<i32>(word->data2), &length);
  // Comparing lengths first keeps the loop within the symbol's name.
  if (static_cast<std::size_t>(length) != lower_name.size()) return false;
  for (std::size_t i = 0; i < lower_name.size(); ++i) {
    // Only the stored name is folded, so an upper-case letter in lower_name never matches.
    if (fold(name[i]) != lower_name[i]) return false;
  }
  return true;
}

}  // namespace zel::gui
