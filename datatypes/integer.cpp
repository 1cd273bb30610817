// integer!: cell routines, the shared arithmetic core, conversions and actions.
#include "datatypes/integer.h"

#include <cmath>
#include <cstring>

#include "datatypes/block.h"
#include "datatypes/constants.h"
#include "datatypes/date.h"
#include "datatypes/float.h"
#include "datatypes/money.h"
#include "datatypes/names.h"
#include "datatypes/pair_swapped.h"
#include "datatypes/registry.h"
#include "datatypes/series.h"
#include "datatypes/string.h"
#include "datatypes/vector.h"
#include "runtime/fire.h"
#include "runtime/memory.h"
#include "runtime/runtime_errors.h"
#include "runtime/stack.h"
#include "runtime/symbols.h"
#include "services/number_text.h"
#include "services/random.h"

namespace zel::integer {

namespace {

Cell* arg(i32 i) { return stack::argument(i); }

void set_value(Cell* c, i32 value) {
  // The header is rewritten only when the cell is not already integer!, so a char! passed through
  // here becomes integer!.
  if (type_of(c) != TYPE_INTEGER) c->header = TYPE_INTEGER;
  c->data2 = static_cast<u32>(value);
}

[[noreturn]] void math(int id) { fire(ErrorCategory::math, id); }

[[noreturn]] void script(int id, const Cell* a1 = nullptr, const Cell* a2 = nullptr) {
  const Cell x = a1 ? *a1 : Cell{};
  const Cell y = a2 ? *a2 : Cell{};
  fire(ErrorCategory::script, id, a1 ? &x : nullptr, a2 ? &y : nullptr);
}

char form_buffer[12] = "-0000000000";

}  // namespace

Cell* push(i32 value) {
  const Cell c{TYPE_INTEGER, 0, static_cast<u32>(value), 0};
  return stack::push(&c);
}

// Writes the value over the first argument slot in place rather than pushing a new cell.
Cell* box(i32 value) {
  Cell* c = stack::arguments();
  c->header = TYPE_INTEGER;
  c->data2 = static_cast<u32>(value);
  return c;
}

Cell* make_at(Cell* cell, i32 value) {
  cell::set_type(cell, TYPE_INTEGER);
  cell->data2 = static_cast<u32>(value);
  return cell;
}

Cell* make_in(Cell* block, i32 value) {
  Cell* c = block::alloc_tail(block);
  *c = Cell{TYPE_INTEGER, 0, static_cast<u32>(value), 0};
  return c;
}

i32 get_arg() { return get(stack::arguments()); }
i32 get_any() { return type_of(stack::arguments()) == TYPE_INTEGER ? get_arg() : 0; }
i32 sign(i32 value) { return value > 0 ? 1 : (value < 0 ? -1 : 0); }

i32 abs(i32 value) {
  if (value == INT32_MIN) math(math_error::overflow);
  return value < 0 ? -value : value;
}

bool float_overflow_q(const Cell* float_cell) {
  const double v = float_::get(float_cell);
  // The bounds are the exact i32 limits, so 2147483647.5 counts as overflow even though truncating
  // it would fit. NaN always counts as overflow.
  return std::isnan(v) || v > 2147483647.0 || v < -2147483648.0;
}

i32 from_binary(const Cell* binary) {
  Cell b = *binary;
  const i32 n = series::get_length(&b, false);
  const u8* p = arena::at(series::first_of(&b) + static_cast<u32>(series::head_index(&b)));
  u32 v = 0;
  // Reads big-endian from the head and takes at most four bytes; for example, #{0102} gives 258,
  // and any bytes past the fourth are ignored.
  for (i32 i = 0; i < n && i < 4; ++i) v = (v << 8) | p[i];
  return static_cast<i32>(v);
}

void error_invalid_data(const Cell* value) { script(script_error::invalid_data, value); }

i32 from_hex_text(const u8* text, i32 length, const Cell* value) {
  // Takes 1 to 8 hex digits. Eight digits can set the sign bit, so FFFFFFFF gives -1 after the
  // cast.
  if (length < 1 || length > 8) error_invalid_data(value);
  u32 v = 0;
  for (i32 i = 0; i < length; ++i) {
    const u8 c = text[i];
    u32 digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else error_invalid_data(value);
    v = (v << 4) | digit;
  }
  return static_cast<i32>(v);
}

i32 from_hex(const Cell* issue) {
  i32 length = 0;
  const char* name = symbol_table::name(static_cast<i32>(issue->data2), &length);
  return from_hex_text(reinterpret_cast<const u8*>(name), length, issue);
}

std::string_view digits(i32 value) {
  if (value == 0) return "0";
  // Handled up front because negating INT32_MIN below would overflow.
  if (value == INT32_MIN) return "-2147483648";
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  // The text is built backwards into the shared static form_buffer, so the view returned, and
  // form_c's pointer, are overwritten by the next call.
  u32 n = static_cast<u32>(value < 0 ? -value : value);
  char* p = form_buffer + 11;
  *p = 0;
  for (; n >= 100; n /= 100) {  // two digits a step
    p -= 2;
    // kPairs holds "00" through "99", so 2 * (n % 100) picks the two digits. For example, 1234
    // writes "34", then "12", giving "1234".
    std::memcpy(p, kPairs + 2 * (n % 100), 2);
  }
  if (n >= 10) {
    p -= 2;
    std::memcpy(p, kPairs + 2 * n, 2);
  } else if (n > 0) {
    *--p = static_cast<char>('0' + n);
  }
  if (value < 0) *--p = '-';
  return std::string_view(p, static_cast<size_t>(form_buffer + 11 - p));
}

const char* form_c(i32 value) { return digits(value).data(); }

i32 do_math_op(i32 left, i32 right, int op, Cell* result) {
  i32 r = 0;
  switch (op) {
    case ADD: case SUBTRACT: case MULTIPLY: {
      // With a result cell, an overflowing add, subtract or multiply becomes a float! in result
      // and returns 0, so callers must look at result's type and not at the returned value.
      const bool overflow = op == ADD        ? __builtin_add_overflow(left, right, &r)
                            : op == SUBTRACT ? __builtin_sub_overflow(left, right, &r)
                                             : __builtin_mul_overflow(left, right, &r);
      if (overflow) {
        const double l = left;
        const double x = right;
        float_::make_at(result, op == ADD ? l + x : (op == SUBTRACT ? l - x : l * x));
        return 0;
      }
      break;
    }
    case AND: r = left & right; break;
    case OR: r = left | right; break;
    case XOR: r = left ^ right; break;
    case REMAINDER:
      if (right == 0) math(math_error::zero_divide);
      // INT32_MIN / -1 and INT32_MIN % -1 overflow i32, so they raise overflow rather than
      // widening to float.
      if (left == INT32_MIN && right == -1) math(math_error::overflow);
      r = left % right;
      break;
    case DIVIDE:
      if (right == 0) math(math_error::zero_divide);
      if (left == INT32_MIN && right == -1) math(math_error::overflow);
      // With a result cell, an inexact quotient becomes float!, so 7 / 2 gives 3.5. Without one,
      // the quotient truncates to 3.
      if (result != nullptr && left % right != 0) {
        float_::make_at(result, static_cast<double>(left) / static_cast<double>(right));
        return 0;
      }
      r = left / right;
      break;
    default:
      runtime::error(runtime::kErrorNoSwitchMatch, 0);
  }
  if (result) result->data2 = static_cast<u32>(r);
  return r;
}

void check_not_related(int op) {
  // Only divide raises not-related here, naming the divide word and integer!; every other
  // operation returns with no effect.
  if (op != DIVIDE) return;
  const Cell word = names::word("divide");
  const Cell type = datatype::value(TYPE_INTEGER);
  script(script_error::not_related, &word, &type);
}

namespace {

// integer + date adds days to the date; no other operation relates the two.
Cell* date_math(int op) {
  if (op != ADD) {
    static const char* const words[] = {"add", "subtract", "multiply", "divide", "remainder",
                                        "or~", "and~", "xor~"};
    const Cell word = names::word(words[op]);
    const Cell type = datatype::value(TYPE_INTEGER);
    script(script_error::not_related, &word, &type);
  }
  // The two arguments are swapped so that the date is first and date::do_math adds the integer as
  // days.
  const Cell days = *arg(0);
  *arg(0) = *arg(1);
  *arg(1) = days;
  return date::do_math(ADD);
}

}  // namespace

Cell* do_math(int op) {
  Cell* left = arg(0);
  Cell* right = arg(1);
  switch (type_of(right)) {
    // A char! on the right takes part as its integer value, and the result is written into the
    // left argument.
    case TYPE_INTEGER: case TYPE_CHAR:
      do_math_op(get(left), get(right), op, left);
      return left;
    case TYPE_MONEY:
      return money::do_math(op);
    case TYPE_PAIR: case TYPE_TUPLE: case TYPE_POINT2D: case TYPE_POINT3D:
      swapped::integer_left(op);
      return left;
    case TYPE_FLOAT: case TYPE_PERCENT: case TYPE_TIME:
      return float_::do_math(op);
    case TYPE_DATE: return date_math(op);
    case TYPE_VECTOR:
      return vector::do_math_scalar(op, right, left, true, left);
    default: {
      const Cell type = datatype::value(type_of(right));
      script(script_error::invalid_type, &type);
    }
  }
}

namespace {

// Seconds rounded half away from zero.
i32 from_time(double seconds) {
  // Rounds the magnitude half up and then restores the sign; 2.5 gives 3 and -2.5 gives -3. The
  // negative limit allows exactly -2147483648.
  const double r = std::trunc(std::fabs(seconds) + 0.5);
  const double limit = seconds < 0 ? 2147483648.0 : 2147483647.0;
  if (!(r <= limit)) {
    const Cell type = datatype::value(TYPE_INTEGER);
    script(script_error::type_limit, &type);
  }
  return static_cast<i32>(seconds < 0 ? -r : r);
}

[[noreturn]] void bad_to(Cell* spec) {
  const Cell type = datatype::value(TYPE_INTEGER);
  script(script_error::bad_to_arg, &type, spec);
}

// Decimal text from the head: optional sign, digits and ' separators; overflow is a failure.
i32 from_text(Cell* spec) {
  const addr_t head = string::head_address(spec);  // checks the unit, clamps the index
  const SeriesBuffer* s = memory::series_of(spec->data2);
  const u32 unit = memory::unit_of(s);
  const auto count = static_cast<i32>((s->tail - head) >> string::unit_shift(unit));
  i32 error = 0;
  const i32 v = lexer::text_to_integer(arena::at(head), count, static_cast<int>(unit), &error);
  if (error != 0) bad_to(spec);
  return v;
}

Cell* to(Cell* result, Cell* spec, i32) {
  if (type_of(spec) == TYPE_INTEGER) return spec;
  i32 v = 0;
  switch (type_of(spec)) {
    case TYPE_CHAR: v = get(spec); break;
    case TYPE_FLOAT: case TYPE_PERCENT:
      if (float_overflow_q(spec)) {
        const Cell type = datatype::value(TYPE_INTEGER);
        script(script_error::type_limit, &type);
      }
      // The cast truncates toward zero, so 2.9 gives 2 and -2.9 gives -2.
      v = static_cast<i32>(float_::get(spec));
      break;
    case TYPE_BINARY: v = from_binary(spec); break;
    case TYPE_ISSUE: v = from_hex(spec); break;
    case TYPE_MONEY: v = money::integer_of(spec); break;
    case TYPE_TIME: v = from_time(float_::get(spec)); break;
    case TYPE_DATE: date::check(date::to_epoch(date::read(*spec), v)); break;
    case TYPE_STRING:
    case TYPE_FILE: case TYPE_URL: case TYPE_TAG: case TYPE_EMAIL: case TYPE_REF:
      v = from_text(spec);
      break;
    default: bad_to(spec);
  }
  *result = Cell{TYPE_INTEGER, 0, static_cast<u32>(v), 0};
  return result;
}

Cell* make(Cell* result, Cell* spec, i32 type) {
  if (type_of(spec) != TYPE_LOGIC) return to(result, spec, type);
  *result = Cell{TYPE_INTEGER, 0, spec->data1 ? 1u : 0u, 0};
  return result;
}

i32 form(Cell* value, Cell* out, Cell*, i32 budget) {
  const std::string_view text = digits(get(value));
  const i32 n = static_cast<i32>(text.size());
  string::append_ascii(out, text.data(), n);
  return budget - n;
}

i32 mold(Cell* value, Cell* out, const MoldArgs& args, i32 budget, i32) {
  return form(value, out, args.part, budget);
}

i32 compare(Cell* value1, Cell* value2, i32 op) {
  const u32 t2 = type_of(value2);
  // For ops 2 and 12, any second value that is not integer! returns 1 before the type dispatch.
  if ((op == 2 || op == 12) && t2 != TYPE_INTEGER) return 1;
  if (t2 == TYPE_MONEY) {
    Cell m = money::from_integer(get(value1));
    return money::compare(&m, value2, op);
  }
  if (t2 == TYPE_FLOAT || t2 == TYPE_PERCENT || t2 == TYPE_TIME) {
    Cell widened = *value1;  // still an integer! to the float comparison, holding a float64
    float_::set(&widened, static_cast<double>(get(value1)));
    return float_::compare(&widened, value2, op);
  }
  // -2 marks a type that cannot be compared with integer!.
  if (t2 != TYPE_INTEGER && t2 != TYPE_CHAR) return -2;
  const i32 a = get(value1);
  const i32 b = get(value2);
  return a < b ? -1 : (a > b ? 1 : 0);
}

Cell* random(Cell* value, const RandomArgs& args) {
  if (args.seed) {
    random::seed(static_cast<u32>(get(value)));
    // Seeding consumes the value and returns unset.
    return cell::set_type(value, TYPE_UNSET);
  }
  const std::optional<i32> r = random::int_(args.secure, get(value));
  // An empty result from random::int_ is reported as a missing feature.
  if (!r) fire(ErrorCategory::internal, internal_error::feature_na);
  value->data2 = static_cast<u32>(*r);
  return value;
}

// In place: a char! that inherits it stays a char!.
Cell* absolute() {
  arg(0)->data2 = static_cast<u32>(abs(get(arg(0))));
  return arg(0);
}

Cell* negate(Cell* value) {
  if (get(value) == INT32_MIN) math(math_error::overflow);
  set_value(value, -get(value));
  return value;
}

Cell* complement(Cell* value) {
  set_value(value, ~get(value));
  return value;
}

bool even_q(Cell* value) { return (get(value) & 1) == 0; }
bool odd_q(Cell* value) { return (get(value) & 1) != 0; }

Cell* add() { return do_math(ADD); }
Cell* subtract() { return do_math(SUBTRACT); }
Cell* multiply() { return do_math(MULTIPLY); }
Cell* divide() { return do_math(DIVIDE); }
Cell* remainder() { return do_math(REMAINDER); }
Cell* and_tilde() { return do_math(AND); }
Cell* or_tilde() { return do_math(OR); }
Cell* xor_tilde() { return do_math(XOR); }

// base ** exponent by square-and-multiply; false when a step overflows.
bool int_power(i32 base, i32 exponent, i32& result) {
  result = 1;
  while (exponent != 0) {
    // Square-and-multiply; for 3 ** 5 (binary 101), result becomes 3, base 9, then base 81, and
    // result 3 * 81 = 243.
    if ((exponent & 1) && __builtin_mul_overflow(result, base, &result)) return false;
    exponent >>= 1;
    if (exponent > 0 && __builtin_mul_overflow(base, base, &base)) return false;
  }
  return true;
}

Cell* power() {
  Cell* base = arg(0);
  Cell* exponent = arg(1);
  const u32 t = type_of(exponent);
  if (t != TYPE_INTEGER && t != TYPE_FLOAT) {
    const Cell call = stack::get_call();
    const Cell type = datatype::value(t);
    fire(ErrorCategory::script, script_error::expect_arg, &call, &type);
  }
  i32 r;
  // A negative exponent, or an integer power that overflows, falls through to the float path, so 2
  // ** 31 gives a float!.
  if (t == TYPE_INTEGER && get(exponent) >= 0 && int_power(get(base), get(exponent), r)) {
    set_value(base, r);
    return base;
  }
  // The float path: the result widens to float!.
  const double e = t == TYPE_INTEGER ? static_cast<double>(get(exponent)) : float_::get(exponent);
  float_::make_at(base, std::pow(static_cast<double>(get(base)), e));
  return base;
}

Cell* round(Cell* value, Cell* scale, const RoundModes& modes) {
  if (stack::present_q(scale) && type_of(scale) == TYPE_MONEY) {
    const Cell call = stack::get_call();
    const Cell type = datatype::value(TYPE_MONEY);
    script(script_error::not_related, &call, &type);
  }
  const i32 num = get(value);
  // INT32_MIN is returned unchanged, since its magnitude cannot be taken in i32.
  if (num == INT32_MIN) return value;
  i32 sc = 1;
  if (stack::present_q(scale)) {
    if (type_of(scale) != TYPE_INTEGER) {
      float_::make_at(value, static_cast<double>(num));
      return float_::round(value, scale, modes);
    }
    sc = abs(get(scale));
  }
  if (sc == 0) return value;
  // The work is done on the magnitude: r is the distance down to a multiple of sc and d the
  // distance up. For 7 with scale 5, r = 2 and d = 3, so the nearest multiple is 5, and -7 gives
  // -5.
  const i32 n = num < 0 ? -num : num;
  const i32 r = n % sc;
  if (r == 0) return value;
  const i32 d = sc - r;
  i32 m;
  // An overflow is raised only when the away or up branch actually needs m.
  const bool wrapped = __builtin_add_overflow(n, d, &m);
  const auto away = [&]() -> i32 {
    if (wrapped) math(math_error::overflow);
    return num > 0 ? m : -m;
  };
  const auto toward = [&]() -> i32 { return num > 0 ? n - r : r - n; };
  const auto up = [&]() -> i32 {
    if (num >= 0) {
      if (wrapped) math(math_error::overflow);
      return m;
    }
    return r - n;
  };
  i32 out;
  if (modes.down) out = toward();
  else if (modes.floor) out = num > 0 ? n - r : away();
  else if (modes.ceiling) out = up();
  else if (r < d) out = toward();
  else if (r > d) out = away();
  else if (modes.even) out = (n / sc) % 2 == 0 ? toward() : away();
  else if (modes.half_down) out = toward();
  else if (modes.half_ceiling) out = up();
  else out = away();
  set_value(value, out);
  return value;
}

}  // namespace

void init() {
  datatype::register_(
      TYPE_INTEGER, 0, "integer!",
      datatype::entries(
          {{Slot::make, &make}, {Slot::random, &random}, {Slot::to, &to}, {Slot::form, &form},
           {Slot::mold, &mold},
           {Slot::compare, &compare}, {Slot::absolute, &absolute}, {Slot::add, &add},
           {Slot::divide, &divide}, {Slot::multiply, &multiply}, {Slot::negate, &negate},
           {Slot::power, &power}, {Slot::remainder, &remainder}, {Slot::round, &round},
           {Slot::subtract, &subtract}, {Slot::even_q, &even_q}, {Slot::odd_q, &odd_q},
           {Slot::and_tilde, &and_tilde}, {Slot::complement, &complement},
           {Slot::or_tilde, &or_tilde}, {Slot::xor_tilde, &xor_tilde}},
          datatype::absent));
}

}  // namespace zel::integer
