// money!: the datatype over the decimal amounts of money_math.h: registration, construction,
// text, comparison, arithmetic with the other number types, rounding, random values and the
// `code` and `amount` accessors.
//
// Amounts are changed in place in the cells of the call; a failing operation raises its language
// error through `fire` (see `raise`).
#pragma once
#include "datatypes/money_math.h"
#include "runtime/cell.h"

namespace zel::money {

// Raises the language error of a failed amount operation (`float_arg` is the float or money the
// failed conversion was given, when there is one). Status::ok returns.
void raise(Status status, const Cell* float_arg = nullptr);

// The math actions with the op codes of money_math.h on the two cells at the arguments base;
// the result replaces the first. Also entered from integer! and float! math when the right
// operand is a money!.
Cell* do_math(int op);
// -1, 0, 1, or -2 when `b` is not comparable; ordering different currencies raises
// `wrong-denom`.
i32 compare(Cell* a, Cell* b, i32 op);
// The amount truncated toward zero; outside the integer! range raises script `type-limit`.
i32 integer_of(const Cell* m);
// A copy of the money on the stack without its currency.
Cell* push_amount(const Cell* m);
// Pushes the currency word, or none when the value has no currency.
Cell* get_currency_word(const Cell* m);

// The text of a money value appended to `out`: sign, currency code, "$", the integer digits
// (grouped by apostrophes with `group`) and the fraction digits of the money-digits setting (all
// five with `all`). Returns the number of characters written.
i32 serialize(const Cell* m, Cell* out, bool all, bool group);

// The money-digits setting (system/options/money-digits): its reader, installed by the boot
// environment; without one, or when it gives no integer!, two digits are written.
using SettingReader = const Cell* (*)();
void set_digits_reader(SettingReader reader);

void init();

}  // namespace zel::money
