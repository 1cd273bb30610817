// money!: text forms (form groups the integer digits, mold does not; mold/all writes all five
// decimals).
#include "datatypes/money.h"
#include "datatypes/money_actions.h"
#include "datatypes/money_currencies.h"
#include "datatypes/string.h"

namespace zel::money {

namespace {

// Null until set_digits_reader installs one; until then form and mold use two decimals.
SettingReader digits_reader = nullptr;

// An integer setting is clamped to 0 to 5, so 7 gives 5 and -1 gives 0. Any other setting, or
// none, gives 2.
int fraction_digits(bool all) {
  if (all) return kFractionDigits;
  const Cell* setting = digits_reader ? digits_reader() : nullptr;
  if (setting == nullptr || type_of(setting) != TYPE_INTEGER) return 2;
  const i32 k = static_cast<i32>(setting->data2);
  return k > kFractionDigits ? kFractionDigits : (k < 0 ? 0 : k);
}

}  // namespace

void set_digits_reader(SettingReader reader) { digits_reader = reader; }

// Writes the sign, the currency code if any, "$" and the amount, for example "-USD$1'234.50". A
// zero with its sign bit set prints no minus, because negative_q looks at the amount. Returns the
// characters appended.
i32 serialize(const Cell* m, Cell* out, bool all, bool group) {
  char text[kTextSize + 8];
  i32 n = 0;
  if (negative_q(*m)) text[n++] = '-';
  const char* code = currency_code(get_currency(*m));
  if (code != nullptr) {
    for (int i = 0; i < 3; ++i) text[n++] = code[i];
  }
  text[n++] = '$';
  n += format_amount(get_amount(*m), fraction_digits(all), group, text + n);
  string::concatenate_literal_part(out, text, n);
  return n;
}

namespace action {

// The budget left is the given budget minus the characters written.
i32 form(Cell* value, Cell* out, Cell*, i32 budget) {
  return budget - serialize(value, out, false, true);
}

i32 mold(Cell* value, Cell* out, const MoldArgs& args, i32 budget, i32) {
  return budget - serialize(value, out, args.all, false);
}

}  // namespace action

}  // namespace zel::money
