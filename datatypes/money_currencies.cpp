// The currency list and the lookups in it. The first 170 codes are the start-up list, built in
// here; the locale's list (system/locale/currencies/list) starts with the same codes and only
// ever grows by appending (its change handlers refuse anything else), so a code found past them
// is read from that list and never moves once it is there.
#include "datatypes/money_currencies.h"

#include <cstring>

#include "datatypes/block.h"
#include "datatypes/names.h"
#include "datatypes/system_fields.h"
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

// The codes appended to the locale's list, by position past the start-up ones, copied once
// read (three letters and a NUL).
char appended_codes[kMaxCurrencies - kStartCurrencies][4];

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool same_code(const char* text, const char* code) {
  return upper(text[0]) == code[0] && upper(text[1]) == code[1] && upper(text[2]) == code[2];
}

// The locale's list block, or null while the system object does not hold one (during start-up,
// or after a script replaced a part of it); valid until the next allocation.
Cell* locale_list() {
  Cell* list = system_fields::find({"locale", "currencies", "list"});
  return list && type_of(list) == TYPE_BLOCK ? list : nullptr;
}

// The code at a 1-based position past the start-up list, read from the locale's list: a word of
// three letters, else null.
const char* appended_code(i32 index) {
  if (index > kMaxCurrencies) return nullptr;
  char* code = appended_codes[index - kStartCurrencies - 1];
  if (code[0] != 0) return code;
  Cell* list = locale_list();
  if (list == nullptr || index > block::length_from_head(list)) return nullptr;
  const Cell* w = block::head_cell(list) + index - 1;
  if (type_of(w) != TYPE_WORD) return nullptr;
  i32 length = 0;
  const char* name = symbol_table::name(static_cast<i32>(w->data2), &length);
  if (length != 3) return nullptr;
  for (int i = 0; i < 3; ++i) code[i] = upper(name[i]);
  return code;
}

}  // namespace

i32 find_currency_text(const char* text, i32 length) {
  if (length != 3) return -1;
  for (i32 i = 0; i < kStartCurrencies; ++i) {
    if (same_code(text, kCodes[i])) return i + 1;
  }
  Cell* list = locale_list();
  const i32 count = list ? block::length_from_head(list) : 0;
  for (i32 i = kStartCurrencies + 1; i <= count && i <= kMaxCurrencies; ++i) {
    const char* code = appended_code(i);
    if (code && same_code(text, code)) return i;
  }
  return -1;
}

i32 find_currency(i32 symbol) {
  i32 length = 0;
  const char* name = symbol_table::name(symbol, &length);
  if (length != 3) return -1;
  char code[3];  // the name moves if the lookup interns a symbol
  std::memcpy(code, name, 3);
  return find_currency_text(code, 3);
}

const char* currency_code(i32 index) {
  if (index >= 1 && index <= kStartCurrencies) return kCodes[index - 1];
  return index > kStartCurrencies ? appended_code(index) : nullptr;
}

void forget_appended_currencies() { std::memset(appended_codes, 0, sizeof appended_codes); }

Cell currency_at(i32 index) {
  const char* code = currency_code(index);
  return code ? names::word(code) : Cell{TYPE_NONE, 0, 0, 0};
}

}  // namespace zel::money
