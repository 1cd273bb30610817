// Keyword words of the backend (face flags, alignments) compared without regard to ASCII case,
// as the keyword dialects compare them: a case variant may be the first spelling of its symbol.
#pragma once
#include <string_view>

#include "runtime/cell.h"

namespace zel::gui {

// Whether a word-like cell spells `lower_name` (given in lower case).
bool word_named_q(const Cell* word, std::string_view lower_name);

}  // namespace zel::gui
