// The currency list and the lookups in it: the locale's list once the system object exists
// (codes may be appended to it at run time), the start-up list before.
#include "datatypes/money_currencies.h"

#include "datatypes/block.h"
#include "datatypes/names.h"
#include "runtime/symbols.h"

namespace zel::money {

namespace {

// Not alphabetical in four places (BTC, ZEL, CFA, CFP): the positions are the stored indexes.
constexpr const char* kCodes[kStartCurrencies] = {
    "AED", "AFN", "ALL", "AMD", "ANG", "AOA", "ARS", "AUD", "AWG", "AZN", "BAM", "BBD", "BDT",
    "BTC", "BGN", "BHD", "BIF", "BMD", "BND", "BOB", "BRL", "BSD", "BTN", "BWP", "BYN", "BZD",
    "CAD", "CDF", "CHF", "CKD", "CLP", "CNY", "COP", "CRC", "CUC", "CUP", "CVE", "CZK", "DJF",
    "DKK", "DOP", "DZD", "EGP", "ERN", "ETB", "ETH", "EUR", "FJD", "FKP", "FOK", "GBP", "GEL",
    "GGP", "GHS", "GIP", "GMD", "GNF", "GTQ", "GYD", "HKD", "HNL", "HRK", "HTG", "HUF", "IDR",
    "ILS", "IMP", "INR", "IQD", "IRR", "ISK", "JEP", "JMD", "JOD", "JPY", "KES", "KGS", "KHR",
    "KID", "KMF", "KPW", "KRW", "KWD", "KYD", "KZT", "LAK", "LBP", "LKR", "LRD", "LSL", "LYD",
    "MAD", "MDL", "MGA", "MKD", "MMK", "MNT", "MOP", "MRU", "MUR", "MVR", "MWK", "MXN", "MYR",
    "MZN", "NAD", "NGN", "NIO", "NOK", "NPR", "NZD", "OMR", "PAB", "PEN", "PGK", "PHP", "PKR",
    "PLN", "PND", "PRB", "PYG", "QAR", "ZEL", "RON", "RSD", "RUB", "RWF", "SAR", "SBD", "SCR",
    "SDG", "SEK", "SGD", "SHP", "SLL", "SLS", "SOS", "SRD", "SSP", "STN", "SYP", "SZL", "THB",
    "TJS", "TMT", "TND", "TOP", "TRY", "TTD", "TVD", "TWD", "TZS", "UAH", "UGX", "USD", "UYU",
    "UZS", "VES", "VND", "VUV", "WST", "CFA", "XAF", "XCD", "XOF", "CFP", "XPF", "YER", "ZAR",
    "ZMW"};

constexpr i32 kMaxCurrencies = 255;  // an index is one byte, 0 for none

ListReader list_reader = nullptr;
// The codes of the locale's list as read last, one slot per index, so that the texts of two
// indexes can be held at once.
char live_codes[kMaxCurrencies + 1][4];

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool same_code(const char* a, const char* b) {
  return upper(a[0]) == upper(b[0]) && upper(a[1]) == upper(b[1]) && upper(a[2]) == upper(b[2]);
}

// The locale's list, or null while it is not there (start-up, tests of the bare runtime).
const Cell* live_list() {
  const Cell* list = list_reader ? list_reader() : nullptr;
  return list && type_of(list) == TYPE_BLOCK ? list : nullptr;
}

i32 live_count(const Cell* list) {
  const i32 n = block::zs_length_q(list);
  return n < kMaxCurrencies ? n : kMaxCurrencies;
}

// The three-letter code of a list entry, or null for an entry that is not such a word.
const char* entry_code(const Cell* list, i32 index) {
  const Cell* entry = block::zs_abs_at(list, static_cast<i32>(list->data1) + index - 1);
  if (type_of(entry) != TYPE_WORD) return nullptr;
  i32 length = 0;
  const char* name = symbol_table::name(static_cast<i32>(entry->data2), &length);
  if (length != 3) return nullptr;
  char* slot = live_codes[index];
  for (int i = 0; i < 3; ++i) slot[i] = name[i];
  slot[3] = 0;
  return slot;
}

}  // namespace

void set_list_reader(ListReader reader) { list_reader = reader; }

i32 find_currency_text(const char* text, i32 length) {
  if (length != 3) return -1;
  if (const Cell* list = live_list()) {
    const i32 n = live_count(list);
    for (i32 i = 1; i <= n; ++i) {
      const char* code = entry_code(list, i);
      if (code && same_code(text, code)) return i;
    }
    return -1;
  }
  for (i32 i = 0; i < kStartCurrencies; ++i) {
    if (same_code(text, kCodes[i])) return i + 1;
  }
  return -1;
}

i32 find_currency(i32 symbol) {
  i32 length = 0;
  const char* name = symbol_table::name(symbol, &length);
  return find_currency_text(name, length);
}

const char* currency_code(i32 index) {
  if (const Cell* list = live_list()) {
    return index >= 1 && index <= live_count(list) ? entry_code(list, index) : nullptr;
  }
  return index >= 1 && index <= kStartCurrencies ? kCodes[index - 1] : nullptr;
}

Cell currency_at(i32 index) {
  const char* code = currency_code(index);
  return code ? names::word(code) : Cell{TYPE_NONE, 0, 0, 0};
}

}  // namespace zel::money
