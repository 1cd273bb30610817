// time!: cells, the h:mm:ss text, make and to, the arithmetic hand-offs, rounding, even? and
// odd?, and the registration under float!.
#include "datatypes/time.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "datatypes/block.h"
#include "datatypes/calendar.h"
#include "datatypes/date.h"
#include "datatypes/float.h"
#include "datatypes/names.h"
#include "datatypes/registry.h"
#include "datatypes/string.h"
#include "runtime/fire.h"
#include "runtime/stack.h"
#include "services/lexer_state.h"
#include "services/lexer_tables.h"

namespace zel::time {

// Beyond this magnitude a time has no fractional seconds left to carry, and its hours no
// longer fit 64 bits exactly.
constexpr double kPlainHoursLimit = 1e15;

// Turns the cell into a time! in place, then stores the seconds as its float payload. Answers the
// same cell.
Cell* make_at(double seconds, Cell* cell) {
  cell::set_type(cell, TYPE_TIME);
  float_::set(cell, seconds);
  return cell;
}

// Appends a cell at the block's tail. The two halves of the float64 go into payload words 2 and 3,
// low word first, as float! lays them out.
Cell* make_in(Cell* block, u32 high, u32 low) {
  Cell* c = block::alloc_tail(block);
  *c = Cell{TYPE_TIME, 0, low, high};
  return c;
}

// The time is built in a local cell and handed to stack::push. The answer is the cell that push
// gives back.
Cell* push(double seconds) {
  Cell c{TYPE_TIME, 0, 0, 0};
  return stack::push(make_at(seconds, &c));
}

// Hours are truncated toward zero, so -5400 s (-1.5 h) gives -1. A quotient outside the i32 range,
// or a NaN (both comparisons fail), answers INT32_MIN.
i32 get_hours(double seconds) {
  const double h = std::trunc(seconds / kSecondsPerHour);
  return h > -2147483649.0 && h < 2147483648.0 ? static_cast<i32>(h) : INT32_MIN;
}

// Minutes are taken from the magnitude, so they are never negative: -5400 s gives 5400 mod 3600 =
// 1800, which is 30. A non-finite time makes fmod give NaN, and the answer is 0.
i32 get_minutes(double seconds) {
  const double m = std::floor(std::fmod(std::fabs(seconds), kSecondsPerHour) / kSecondsPerMinute);
  return std::isfinite(m) ? static_cast<i32>(m) : 0;
}

void error_bad_to(const Cell* value) {
  const Cell t = datatype::value(TYPE_TIME);
  const Cell v = *value;
  fire(ErrorCategory::script, script_error::bad_to_arg, &t, &v);
}

namespace {

// Every writer threads the budget through. The count is subtracted whether or not the budget goes
// below zero.
i32 append(Cell* out, const char* text, i32 n, i32 budget) {
  string::concatenate_literal_part(out, text, n);
  return budget - n;
}

i32 append(Cell* out, const char* text, i32 budget) {
  return append(out, text, static_cast<i32>(std::strlen(text)), budget);
}

// n must be 0..99 for the two digits to be decimal: 7 gives "07".
i32 append_two_digits(Cell* out, i32 n, i32 budget) {
  const char text[2] = {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
  return append(out, text, 2, budget);
}

// Seconds under a microsecond are written "00". Otherwise a text whose second character ends the
// text or is the decimal point has a single integer digit, so a "0" is put in front: 5.5 is
// written "05.5".
i32 append_seconds(Cell* out, double s, i32 budget) {
  if (s < kSmallestSecond) return append(out, "00", 2, budget);
  const char* text = float_::form_float(s, float_::SECONDS);
  if (text[1] == 0 || text[1] == '.') budget = append(out, "0", 1, budget);
  return append(out, text, budget);
}

// Fixed notation with no decimals writes the whole number without an exponent. 320 characters hold
// any finite double written this way, since the largest has 309 digits. The caller passes a
// non-negative whole value.
i32 append_hours(Cell* out, double hours, i32 budget) {
  char digits[320];
  const auto r = std::to_chars(digits, digits + sizeof digits, hours, std::chars_format::fixed, 0);
  return append(out, digits, static_cast<i32>(r.ptr - digits), budget);
}

}  // namespace

// The hours have no width or upper bound, the minutes are always two digits, and the seconds go
// through append_seconds.
i32 form_clock(const date::Clock& c, Cell* out, i32 budget) {
  budget = append_hours(out, static_cast<double>(c.hours), budget);
  budget = append(out, ":", 1, budget);
  budget = append_two_digits(out, c.minutes, budget);
  budget = append(out, ":", 1, budget);
  return append_seconds(out, c.seconds, budget);
}

// A non-finite value is written as a float. Otherwise the sign is written once and the fields are
// built from the magnitude, so -5445.5 is written "-" followed by 1:30:45.5. At or above
// kPlainHoursLimit the fields are worked out here with floor and fmod instead of
// date::split_seconds.
i32 form_hms(double seconds, Cell* out, i32 budget) {
  if (!std::isfinite(seconds)) {
    return append(out, float_::form_float(seconds, float_::FLOAT), budget);
  }
  if (seconds < 0) budget = append(out, "-", 1, budget);
  const double t = std::fabs(seconds);
  if (t < kPlainHoursLimit) return form_clock(date::split_seconds(t), out, budget);
  budget = append_hours(out, std::floor(t / kSecondsPerHour), budget);
  budget = append(out, ":", 1, budget);
  budget = append_two_digits(
      out, static_cast<i32>(std::floor(std::fmod(t, kSecondsPerHour) / kSecondsPerMinute)), budget);
  budget = append(out, ":", 1, budget);
  return append_seconds(out, std::fmod(t, kSecondsPerMinute), budget);
}

namespace {

// Argument 0 is the time at the arguments base, and argument 1 is the operand.
Cell* arg(i32 i) { return stack::argument(i); }

// Raises not-related with the action's word and the datatype.
[[noreturn]] void not_related(const char* action, u32 type) {
  const Cell word = names::word(action);
  const Cell t = datatype::value(type);
  fire(ErrorCategory::script, script_error::not_related, &word, &t);
}

bool whole_number_q(const Cell* c) { return type_of(c) == TYPE_INTEGER; }

// [h m s]: integers (s may be a float); only h may be negative, and then the whole time is.
double from_block(Cell* spec) {
  // Parts that are missing stay zero: [2] gives 7200 s. [-1 30 0] gives 3600 + 1800 = 5400, which
  // is then negated because the hour is negative, so the result is -1:30:00 and not -0:30:00. A
  // float is accepted only as the third part.
  const i32 n = block::length_from_head(spec);
  if (n > 3) error_bad_to(spec);
  const Cell* v = block::head_cell(spec);
  double parts[3] = {0, 0, 0};
  for (i32 i = 0; i < n; ++i) {
    const bool ok = whole_number_q(v + i) || (i == 2 && type_of(v + i) == TYPE_FLOAT);
    if (!ok) error_bad_to(spec);
    parts[i] = whole_number_q(v + i) ? static_cast<i32>(v[i].data2) : float_::get(v + i);
    if (i > 0 && parts[i] < 0) error_bad_to(spec);
  }
  const double magnitude = std::fabs(parts[0]) * kSecondsPerHour + parts[1] * kSecondsPerMinute +
                           parts[2];
  return parts[0] < 0 ? -magnitude : magnitude;
}

// Serves both make and to. An integer or float is taken as seconds, so 90 gives 0:01:30. Text is
// loaded as a literal and must yield a time!. A time! is answered unchanged, and any other type
// raises bad-to-arg with the spec.
Cell* make(Cell* result, Cell* spec, i32) {
  double t = 0;
  switch (type_of(spec)) {
    case TYPE_TIME: return spec;
    case TYPE_INTEGER: t = static_cast<i32>(spec->data2); break;
    case TYPE_FLOAT: case TYPE_PERCENT: t = float_::get(spec); break;
    case TYPE_BLOCK: case TYPE_PAREN: case TYPE_HASH: t = from_block(spec); break;
    case TYPE_STRING: case TYPE_FILE: case TYPE_URL: case TYPE_TAG: case TYPE_EMAIL:
    case TYPE_REF: {
      Cell value{};
      if (!float_::load_text_value(spec, &value) || type_of(&value) != TYPE_TIME) {
        error_bad_to(spec);
      }
      t = float_::get(&value);
      break;
    }
    default:
      error_bad_to(spec);
  }
  *result = Cell{TYPE_TIME, 0, 0, 0};
  float_::set(result, t);
  return result;
}

// A time is formed and molded as the same h:mm:ss text.
i32 form(Cell* value, Cell* out, Cell*, i32 budget) {
  return form_hms(float_::get(value), out, budget);
}

i32 mold(Cell* value, Cell* out, const MoldArgs& args, i32 budget, i32) {
  return form(value, out, args.part, budget);
}

// For time + date the arguments are swapped so the date sits at the base, and the date math does
// the work. Every other operand goes through float! arithmetic.
Cell* add() {
  if (type_of(arg(1)) == TYPE_DATE) {
    const Cell time = *arg(0);
    *arg(0) = *arg(1);
    *arg(1) = time;
    return date::do_math(float_::ADD);
  }
  return float_::do_math(float_::ADD);
}

// A date cannot be subtracted from a time.
Cell* subtract() {
  if (type_of(arg(1)) == TYPE_DATE) not_related("subtract", TYPE_TIME);
  return float_::do_math(float_::SUBTRACT);
}

// A time times a time is refused, while a time times a number goes through float! math.
Cell* multiply() {
  if (type_of(arg(1)) == TYPE_TIME) not_related("multiply", TYPE_TIME);
  return float_::do_math(float_::MULTIPLY);
}

// A time divided by a time is a plain ratio: 1:00:00 / 0:30:00 gives 2.0. The whole header of the
// result is replaced with float!.
Cell* divide() {
  const bool by_time = type_of(arg(1)) == TYPE_TIME;
  Cell* r = float_::do_math(float_::DIVIDE);
  if (by_time) r->header = TYPE_FLOAT;
  return r;
}

// Rounding in seconds; an integer! scale is taken as its float value, so the result stays an
// exact time however large.
Cell* round(Cell* value, Cell* scale, const RoundModes& modes) {
  // A money! scale raises not-related with the current call. An integer! scale is rewritten in
  // place as a float! cell before float rounding. The rounded value is then typed back to time!.
  if (stack::present_q(scale)) {
    if (type_of(scale) == TYPE_MONEY) {
      const Cell call = stack::get_call();
      const Cell t = datatype::value(TYPE_MONEY);
      fire(ErrorCategory::script, script_error::not_related, &call, &t);
    }
    if (type_of(scale) == TYPE_INTEGER) float_::make_at(scale, static_cast<i32>(scale->data2));
  }
  float_::round(value, scale, modes);
  return cell::set_type(value, TYPE_TIME);
}

// The whole seconds of the minute, nudged away from zero by a microsecond.
i32 whole_seconds(const Cell* value) {
  double t = float_::get(value);
  t += t >= 0 ? kSmallestSecond : -kSmallestSecond;
  const double s = std::trunc(std::fmod(t, kSecondsPerMinute));
  return std::isfinite(s) ? static_cast<i32>(s) : 0;
}

// The lexer's loader of time literals: the scanner gives the signed seconds.
void load_time(lexer::LexerState& state, const lexer::Token&, const lexer::Scanned& scanned) {
  // Fills the next cell that the lexer state provides.
  make_at(scanned.number, lexer::new_cell(state));
}

// Parity is that of the whole seconds within the minute, so 1:00:04 is even.
bool even_q(Cell* value) { return (whole_seconds(value) & 1) == 0; }
bool odd_q(Cell* value) { return (whole_seconds(value) & 1) != 0; }

}  // namespace

// Registered under float!, so slots not named here come from the number subtype slots. make and to
// share one function.
void init() {
  // A time! has no power.
  datatype::register_(TYPE_TIME, TYPE_FLOAT, "time!",
                      datatype::entries({{Slot::make, &make},
                                         {Slot::to, &make},
                                         {Slot::form, &form},
                                         {Slot::mold, &mold},
                                         {Slot::eval_path, &eval_path},
                                         {Slot::add, &add},
                                         {Slot::divide, &divide},
                                         {Slot::multiply, &multiply},
                                         {Slot::round, &round},
                                         {Slot::subtract, &subtract},
                                         {Slot::even_q, &even_q},
                                         {Slot::odd_q, &odd_q},
                                         {Slot::pick, &pick},
                                         {Slot::power, datatype::absent}},
                                        datatype::kNumberSubtypeSlots));
  // Time tokens that the lexer scans become time! values through load_time.
  lexer::set_loader(lexer::T_TIME, load_time);
}

}  // namespace zel::time
