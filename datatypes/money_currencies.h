// The currency codes of money! values: a currency index (1-based, 0 for none) names a code of the
// locale's currency list (system/locale/currencies/list, read through the reader start-up
// installs; at most its first 255 codes count). Until the locale exists the list is the
// start-up list, built in here in its fixed order (the indexes are stored in values, so the
// order never changes; the locale's list only grows at its end).
#pragma once
#include "runtime/cell.h"

namespace zel::money {

inline constexpr int kStartCurrencies = 170;

// The 1-based position of the word's code in the list, letter case ignored (the alias rule of
// symbols), or -1.
i32 find_currency(i32 symbol);
// Installs the reader of the locale's list (a block! cell, or null while there is none).
using ListReader = const Cell* (*)();
void set_list_reader(ListReader reader);
// The same for a code given as text (length bytes).
i32 find_currency_text(const char* text, i32 length);
// The code at a 1-based position (three letters, NUL-terminated), or nullptr for a position
// past the list (an index read from outside data).
const char* currency_code(i32 index);
// The code at a 1-based position as a word, or none for a position past the list.
Cell currency_at(i32 index);

}  // namespace zel::money
