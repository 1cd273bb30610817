// money!: arithmetic with money, integer, float and percent operands, comparison and rounding.
#include <cstring>

#include "datatypes/float.h"
#include "datatypes/integer.h"
#include "datatypes/money.h"
#include "datatypes/money_actions.h"
#include "datatypes/money_currencies.h"
#include "datatypes/point_float.h"
#include "datatypes/registry.h"
#include "runtime/cycle_stack.h"
#include "runtime/fire.h"
#include "runtime/stack.h"

namespace zel::money {

namespace {

[[noreturn]] void invalid_type(u32 type) {
  const Cell t = datatype::value(type);
  fire(ErrorCategory::script, script_error::invalid_type, &t);
}

[[noreturn]] void wrong_denom(const Cell& a, const Cell& b) {
  fire(ErrorCategory::script, script_error::wrong_denom, &a, &b);
}

// An operand of arithmetic as an amount: decimals of a float beyond the fifth are dropped.
Cell operand(const Cell* c) {
  // Money passes through unchanged, currency included. An integer becomes an amount without
  // currency. A float or percent goes through the non-strict from_float, so 0.1234567 becomes
  // 0.12345; a value that cannot be made fires through raise with the float as argument.
  switch (type_of(c)) {
    case TYPE_MONEY: return *c;
    case TYPE_INTEGER: return from_integer(integer::get(c));
    case TYPE_FLOAT: case TYPE_PERCENT: {
      Cell m{};
      raise(from_float(float_::get(c), false, m), c);
      return m;
    }
    default: invalid_type(type_of(c));
  }
}

// A float as an amount for comparison and rounding units: more than five decimals are refused.
Cell strict_amount(const Cell* c) {
  // Uses the strict from_float, so a float such as 0.125 is taken but 0.1234567 fires a
  // bad-make-arg error instead of being truncated.
  Cell m{};
  raise(from_float(float_::get(c), true, m), c);
  return m;
}

// Currencies in the sort order: none first, then the codes alphabetically.
int compare_currencies(const Cell& a, const Cell& b) {
  // The pointer test covers two cases: both indexes without a code give 0, and an equal index
  // yields the same pointer. The strcmp result is folded to -1, 0 or 1.
  const char* x = currency_code(get_currency(a));
  const char* y = currency_code(get_currency(b));
  if (x == y) return 0;
  if (x == nullptr) return -1;
  if (y == nullptr) return 1;
  const int r = std::strcmp(x, y);
  return (r > 0) - (r < 0);
}

// Ops 2 and 9 need equal currency indexes. Op 12 also accepts a right operand without currency.
// Every other op accepts none on either side.
bool currencies_allow(const Cell& a, const Cell& b, i32 op) {
  switch (op) {
    case 2: case 9: return same_currencies_q(a, b, true);
    case 12: return get_currency(b) == 0 || same_currencies_q(a, b, true);
    default: return same_currencies_q(a, b, false);
  }
}

// Ops 7 and 8 order by currency first and by signed amount only when the currencies are equal. Ops
// 3 to 6 fire wrong_denom on mismatched currencies, after resetting the cycle stack. Any other op
// with disallowed currencies reports 1, meaning not equal, without comparing amounts.
i32 compare_money(const Cell& a, const Cell& b, i32 op) {
  if (op == 7 || op == 8) {
    const int by_currency = compare_currencies(a, b);
    return by_currency != 0 ? by_currency : compare_amounts_signed(a, b);
  }
  if (op >= 3 && op <= 6) {
    if (!same_currencies_q(a, b, false)) {
      cycles::reset();
      wrong_denom(a, b);
    }
    return compare_amounts_signed(a, b);
  }
  return currencies_allow(a, b, op) ? compare_amounts_signed(a, b) : 1;
}

// Only the first set flag counts, so with both down and ceiling set the mode is down.
RoundMode round_mode(const RoundModes& m) {
  if (m.down) return RoundMode::down;
  if (m.floor) return RoundMode::floor;
  if (m.ceiling) return RoundMode::ceiling;
  if (m.even) return RoundMode::even;
  if (m.half_down) return RoundMode::half_down;
  if (m.half_ceiling) return RoundMode::half_ceiling;
  return RoundMode::nearest;
}

Cell round_unit(const Cell* scale) {
  // Without a scale the unit is 1, which is 100000 amount units. A money scale keeps its own
  // currency byte, but round_amount reads only its magnitude.
  if (!stack::present_q(scale)) return from_integer(1);
  switch (type_of(scale)) {
    case TYPE_MONEY: return *scale;
    case TYPE_INTEGER: return from_integer(integer::get(scale));
    case TYPE_FLOAT: return strict_amount(scale);
    default: {
      const Cell call = stack::get_call();
      const Cell type = datatype::value(type_of(scale));
      fire(ErrorCategory::script, script_error::not_related, &call, &type);
    }
  }
}

}  // namespace

// The float argument is used only by the bad_float and bad_text errors; with no float given they
// report a none cell.
void raise(Status status, const Cell* float_arg) {
  const Cell money_type = datatype::value(TYPE_MONEY);
  const Cell arg = float_arg ? *float_arg : Cell{TYPE_NONE, 0, 0, 0};
  switch (status) {
    case Status::ok: return;
    case Status::overflow:
      fire(ErrorCategory::script, script_error::type_limit, &money_type);
    case Status::zero_divide: fire(ErrorCategory::math, math_error::zero_divide);
    case Status::integer_overflow: {
      const Cell integer_type = datatype::value(TYPE_INTEGER);
      fire(ErrorCategory::script, script_error::type_limit, &integer_type);
    }
    case Status::bad_float:
      fire(ErrorCategory::script, script_error::bad_make_arg, &money_type, &arg);
    case Status::bad_text:
      fire(ErrorCategory::script, script_error::bad_to_arg, &money_type, &arg);
    case Status::invalid_op:
      fire(ErrorCategory::script, script_error::invalid_type, &money_type);
  }
}

// The left argument cell is overwritten with the result and returned.
Cell* do_math(int op) {
  Cell* left = stack::argument(0);
  Cell* right = stack::argument(1);
  const bool money_left = type_of(left) == TYPE_MONEY;
  const bool money_right = type_of(right) == TYPE_MONEY;
  // Money times money is refused. So are a divide and a remainder with a non-money left operand
  // and a money right one, so 2 / $5 fails while $10 / 4 works.
  const bool refused = (op == integer::MULTIPLY && money_left && money_right) ||
                       ((op == integer::DIVIDE || op == integer::REMAINDER) && !money_left &&
                        money_right);
  if (refused) invalid_type(type_of(left));
  Cell a = operand(left);
  const Cell b = operand(right);
  if (!same_currencies_q(a, b, false)) wrong_denom(a, b);
  // The result takes the right operand's currency when it has one, else the left's. For example,
  // $1 + USD$2 gives USD.
  const u8 currency = get_currency(b) != 0 ? get_currency(b) : get_currency(a);
  raise(do_math_amounts(a, b, op));
  // Money divided by money gives a float: $10 / $4 computes the amount 2.5 and turns it into the
  // float 2.5.
  if (op == integer::DIVIDE && money_left && money_right) {
    float_::make_at(left, to_float(a));
    return left;
  }
  set_currency(a, currency);
  // Rebuilds the header from the type and the sign flag only, dropping any other header bits that
  // the operand carried.
  a.header = TYPE_MONEY | (a.header & kSignFlag);
  *left = a;
  return left;
}

i32 compare(Cell* a, Cell* b, i32 op) {
  const u32 tb = type_of(b);
  // For ops 2, 9 and 12, a non-money right operand makes the values unequal without looking at the
  // amount.
  if ((op == 2 || op == 9 || op == 12) && tb != TYPE_MONEY) return 1;
  Cell other{};
  switch (tb) {
    case TYPE_MONEY: return compare_money(*a, *b, op);
    case TYPE_INTEGER: other = from_integer(integer::get(b)); break;
    case TYPE_FLOAT: {
      const double x = float_::get(b);
      // A float too small or too large to be an amount decides the comparison without converting
      // it; any other float must have at most five decimals.
      if (float_underflow_q(x)) return 1;
      if (float_overflow_q(x)) return -1;
      other = strict_amount(b);
      break;
    }
    // Types other than money, integer and float report -2.
    default: return -2;
  }
  return compare_amounts_signed(*a, other);
}

namespace action {

Cell* add() { return money::do_math(integer::ADD); }
Cell* subtract() { return money::do_math(integer::SUBTRACT); }
Cell* multiply() { return money::do_math(integer::MULTIPLY); }
Cell* divide() { return money::do_math(integer::DIVIDE); }
Cell* remainder() { return money::do_math(integer::REMAINDER); }

Cell* round(Cell* value, Cell* scale, const RoundModes& modes) {
  // A zero value is returned at once, so the scale is not even read or checked.
  if (zero_q(*value)) return value;
  const Cell unit = round_unit(scale);
  raise(round_amount(*value, unit, round_mode(modes)));
  return value;
}

}  // namespace action

}  // namespace zel::money
