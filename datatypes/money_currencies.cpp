// The start-up currency list and the lookups in it.
#include "datatypes/money_currencies.h"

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

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

i32 find_currency_text(const char* text, i32 length) {
  if (length != 3) return -1;
  for (i32 i = 0; i < kStartCurrencies; ++i) {
    const char* code = kCodes[i];
    if (upper(text[0]) == code[0] && upper(text[1]) == code[1] && upper(text[2]) == code[2]) {
      return i + 1;
    }
  }
  return -1;
}

i32 find_currency(i32 symbol) {
  i32 length = 0;
  const char* name = symbol_table::name(symbol, &length);
  return find_currency_text(name, length);
}

const char* currency_code(i32 index) {
  return index >= 1 && index <= kStartCurrencies ? kCodes[index - 1] : nullptr;
}

Cell currency_at(i32 index) {
  const char* code = currency_code(index);
  return code ? names::word(code) : Cell{TYPE_NONE, 0, 0, 0};
}

}  // namespace zel::money
