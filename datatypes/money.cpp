// money!: registration, make and to, accessors, sign and parity actions, random amounts.
#include "datatypes/float.h"
#include "datatypes/money.h"

#include <strings.h>

#include "datatypes/block.h"
#include "datatypes/constants.h"
#include "datatypes/integer.h"
#include "datatypes/money_actions.h"
#include "datatypes/money_currencies.h"
#include "datatypes/point_float.h"
#include "datatypes/registry.h"
#include "datatypes/string_utf8.h"
#include "runtime/fire.h"
#include "runtime/stack.h"
#include "runtime/symbols.h"
#include "services/number_text.h"
#include "services/random.h"

namespace zel::money {

namespace {

// The integer values are the ones `pick` accepts: 1 for code, 2 for amount.
enum Accessor : i32 { NO_ACCESSOR = 0, CODE = 1, AMOUNT = 2 };

[[noreturn]] void fire_with_type(int id, const Cell* spec) {
  const Cell type = datatype::value(TYPE_MONEY);
  const Cell s = *spec;
  fire(ErrorCategory::script, id, &type, &s);
}

// These are the string-like types that `to` tries to read as money text.
bool string_type_q(u32 t) {
  return t == TYPE_STRING || t == TYPE_FILE || t == TYPE_URL || t == TYPE_TAG ||
         t == TYPE_EMAIL || t == TYPE_REF;
}

// 1 for `code`, 2 for `amount` (letter case ignored, as symbol aliases are), else 0.
i32 accessor_index(const Cell* element) {
  const u32 t = type_of(element);
  if (t == TYPE_INTEGER) {
    const i32 n = integer::get(element);
    return n == CODE || n == AMOUNT ? n : NO_ACCESSOR;
  }
  // Only the word types in the range from word! to get-word! are accepted. Their names must match
  // exactly in length, with letter case ignored.
  if (t < TYPE_WORD || t > TYPE_GET_WORD) return NO_ACCESSOR;
  i32 length = 0;
  const char* name = symbol_table::name(static_cast<i32>(element->data2), &length);
  if (length == 4 && strncasecmp(name, "code", 4) == 0) return CODE;
  if (length == 6 && strncasecmp(name, "amount", 6) == 0) return AMOUNT;
  return NO_ACCESSOR;
}

Cell* accessor(const Cell* m, i32 index) {
  // Any index other than CODE gives the amount, so callers reject NO_ACCESSOR first.
  return index == CODE ? get_currency_word(m) : push_amount(m);
}

// [currency amount fraction]: an optional currency word, an integer or float amount, after an
// integer an optional fraction in units of 0.00001.
Cell from_block(Cell* spec) {
  Cell b = *spec;
  const Cell* v = block::head_cell(&b);
  const i32 n = block::length_from_head(&b);
  if (n < 1 || n > 3) fire_with_type(script_error::bad_make_arg, spec);
  i32 i = 0;
  i32 currency = 0;
  if (type_of(&v[0]) == TYPE_WORD) {
    currency = find_currency(static_cast<i32>(v[0].data2));
    // A currency word must name a known currency and must be followed by an amount.
    if (currency < 0 || n < 2) fire_with_type(script_error::bad_make_arg, spec);
    ++i;
  }
  Cell amount{};
  const bool whole = type_of(&v[i]) == TYPE_INTEGER;
  if (whole) {
    amount = from_integer(integer::get(&v[i]));
  } else if (type_of(&v[i]) != TYPE_FLOAT ||
             from_float(float_::get(&v[i]), true, amount) != Status::ok) {
    fire_with_type(script_error::bad_make_arg, spec);
  }
  ++i;
  if (i < n) {
    i32 k = type_of(&v[i]) == TYPE_INTEGER ? integer::get(&v[i]) : -1;
    // A fraction is allowed only after an integer amount, and must lie from 0 to kMaxFraction.
    if (!whole || k < 0 || k > kMaxFraction) fire_with_type(script_error::bad_make_arg, spec);
    Amount units{};
    // Fills the fraction digits from the last one upward with k's decimal digits. With five
    // fraction digits, 50 becomes 0.00050.
    for (int d = kDigits; d > kIntegerDigits; --d, k /= 10) set_digit(units, d, k % 10);
    Cell fraction{};
    // The fraction takes the integer's sign, so [-1 50] gives -1.00050 rather than -0.99950.
    make_at(fraction, integer::get(&v[i - 1]) < 0, 0, units);
    raise(add_amounts(amount, fraction));
    ++i;
  }
  // Leftover cells fire here. For example, [1 2 3] stops after the fraction, with i at 2.
  if (i != n) fire_with_type(script_error::bad_make_arg, spec);
  set_currency(amount, static_cast<u8>(currency));
  return amount;
}

// The money text from the string's position to its tail ("-USD$1'234.50", "$12", "12");
// false when it is not one.
bool from_text(Cell* spec, Cell& out) {
  const std::string text = string_utf8::of(spec);
  lexer::MoneyText parts{};
  i32 error = 0;
  if (!lexer::money_text_parts(text.data(), static_cast<i32>(text.size()), 1, &error, &parts)) {
    return false;
  }
  const char* at = text.data();
  // Without a currency code the currency is 0. An unknown three-letter code makes the text
  // unreadable as money.
  const i32 currency = parts.currency < 0 ? 0 : find_currency_text(at + parts.currency, 3);
  if (currency < 0) return false;
  const char* point = parts.point < 0 ? nullptr : at + parts.point;
  if (from_string(out, parts.negative, at + parts.digits, point, at + parts.end) != Status::ok) {
    return false;
  }
  set_currency(out, static_cast<u8>(currency));
  return true;
}

Cell* to(Cell* result, Cell* spec, i32) {
  switch (type_of(spec)) {
    // A money! spec is answered as it is, without a copy.
    case TYPE_MONEY: return spec;
    case TYPE_INTEGER: *result = from_integer(integer::get(spec)); return result;
    case TYPE_FLOAT: {
      Cell m{};
      // A failed float conversion raises its error with the float as the argument.
      raise(from_float(float_::get(spec), true, m), spec);
      *result = m;
      return result;
    }
    default:
      if (string_type_q(type_of(spec))) {
        Cell m{};
        if (from_text(spec, m)) {
          *result = m;
          return result;
        }
      }
      fire_with_type(script_error::bad_to_arg, spec);
  }
}

Cell* make(Cell* result, Cell* spec, i32 type) {
  if (type_of(spec) == TYPE_WORD) {
    // A bare currency word makes a zero amount in that currency.
    const i32 currency = find_currency(static_cast<i32>(spec->data2));
    if (currency < 0) fire_with_type(script_error::bad_make_arg, spec);
    Cell m = from_integer(0);
    set_currency(m, static_cast<u8>(currency));
    *result = m;
    return result;
  }
  if (type_of(spec) == TYPE_BLOCK) {
    *result = from_block(spec);
    return result;
  }
  return to(result, spec, type);
}

// Each significant digit from the first is redrawn no higher than it stood until one falls
// below; the digits after that one are free. So the result never exceeds the value.
void random_amount(Cell* m) {
  Amount amount = get_amount(*m);
  bool below = false;
  // Starts at the first significant digit, since leading zeros would all be drawn as zero.
  for (int n = kDigits - count_digits(amount) + 1; n <= kDigits; ++n) {
    const int d = get_digit(amount, n);
    int r = 0;
    if (below) {
      r = random::next() % 10;
    } else {
      for (;;) {
        // While no earlier digit has dropped, each draw is limited to the value's own digit. A
        // draw equal to that digit is kept only when two further draws modulo 1000 agree, so the
        // full value stays possible but rare.
        r = random::next() % (d + 1);
        if (r < d) break;
        const i32 first = random::next() % 1000;
        if (first == random::next() % 1000) break;
      }
      below = r < d;
    }
    set_digit(amount, n, r);
  }
  set_amount(*m, amount);
}

Cell* random(Cell* value, const RandomArgs& args) {
  if (args.seed) {
    // The seed mixes the amount's words with the sign bit. The value then becomes unset.
    random::seed(value->data1 ^ value->data2 ^ value->data3 ^ (value->header & kSignFlag));
    return cell::set_type(value, TYPE_UNSET);
  }
  random_amount(value);
  return value;
}

Cell* absolute() {
  // Works on the first argument slot of the stack and answers that slot.
  absolute_value(*stack::argument(0));
  return stack::argument(0);
}

Cell* negate(Cell* value) {
  negate_value(*value);
  return value;
}

// Parity is read from the lowest integer digit, so both 13.50 and -3 are odd.
bool odd_q(Cell* value) { return (get_digit(get_amount(*value), kIntegerDigits) & 1) != 0; }
bool even_q(Cell* value) { return !odd_q(value); }

Cell* eval_path(Cell* parent, Cell* element, Cell* value, const EvalPathArgs& args) {
  const i32 index = accessor_index(element);
  // Money values cannot be changed through a path. An unknown field fires invalid-path, and
  // setting a known one fires bad-path-set; the message shows the path, or none when there is no
  // path.
  if (index == NO_ACCESSOR || value != nullptr) {
    const Cell p = args.path ? *args.path : constants::none_value;
    const Cell e = *element;
    const int id = index == NO_ACCESSOR ? script_error::invalid_path : script_error::bad_path_set;
    fire(ErrorCategory::script, id, &p, &e);
  }
  return accessor(parent, index);
}

Cell* pick(Cell* value, i32, Cell* index_cell) {
  const i32 index = accessor_index(index_cell);
  // An index that is neither code nor amount fires out-of-range.
  if (index == NO_ACCESSOR) {
    const Cell i = *index_cell;
    fire(ErrorCategory::script, script_error::out_of_range, &i);
  }
  return accessor(value, index);
}

}  // namespace

i32 integer_of(const Cell* m) {
  i32 n = 0;
  raise(to_integer(*m, n));
  return n;
}

Cell* push_amount(const Cell* m) {
  Cell copy = *m;
  // Currency 0 is the no-currency value, leaving only the signed amount.
  set_currency(copy, 0);
  return stack::push(&copy);
}

Cell* get_currency_word(const Cell* m) {
  const Cell word = currency_at(get_currency(*m));
  return stack::push(&word);
}

void init() {
  // The appended currencies are forgotten before money! is registered.
  forget_appended_currencies();
  datatype::register_(
      TYPE_MONEY, 0, "money!",
      datatype::entries(
          {{Slot::make, &make}, {Slot::random, &random}, {Slot::to, &to},
           {Slot::form, &action::form}, {Slot::mold, &action::mold},
           {Slot::eval_path, &eval_path}, {Slot::compare, &compare},
           {Slot::absolute, &absolute}, {Slot::add, &action::add},
           {Slot::divide, &action::divide}, {Slot::multiply, &action::multiply},
           {Slot::negate, &negate}, {Slot::remainder, &action::remainder},
           {Slot::round, &action::round}, {Slot::subtract, &action::subtract},
           {Slot::even_q, &even_q}, {Slot::odd_q, &odd_q}, {Slot::pick, &pick}},
          datatype::absent));
}

}  // namespace zel::money
