// float!: cell routines, make and to, random, form and mold, the unary actions and the
// registration (percent! and time! inherit most of these slots).
#include "datatypes/float.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "datatypes/block.h"
#include "datatypes/money_math.h"
#include "datatypes/names.h"
#include "datatypes/registry.h"
#include "datatypes/series.h"
#include "datatypes/string.h"
#include "runtime/fire.h"
#include "runtime/float_text.h"
#include "runtime/memory.h"
#include "runtime/stack.h"
#include "runtime/string_encoding.h"
#include "services/lexer.h"
#include "services/lexer_entry.h"
#include "services/lexer_state.h"
#include "services/lexer_tables.h"
#include "services/number_text.h"
#include "services/random.h"

namespace zel::float_ {

u64 bits_of(double value) { return std::bit_cast<u64>(value); }

double from_bits(u64 bits) { return std::bit_cast<double>(bits); }

// The double's low 32 bits live in data2 and its high 32 bits in data3; set, make_in and push_raw
// keep the same layout.
double get(const Cell* cell) {
  return from_bits((static_cast<u64>(cell->data3) << 32) | cell->data2);
}

void set(Cell* cell, double value) {
  const u64 bits = bits_of(value);
  cell->data2 = static_cast<u32>(bits);
  cell->data3 = static_cast<u32>(bits >> 32);
}

Cell* make_at(Cell* cell, double value) {
  // Overwrites the whole header, so any flags the cell had are dropped.
  cell->header = TYPE_FLOAT;
  set(cell, value);
  return cell;
}

// Appends a float at the block's tail from raw halves; for example, high 3FF00000h with low 0 is
// 1.0.
Cell* make_in(Cell* block, u32 high, u32 low) {
  Cell* c = block::alloc_tail(block);
  *c = Cell{TYPE_FLOAT, 0, low, high};
  return c;
}

Cell* push(double value) {
  Cell c{};
  make_at(&c, value);
  return stack::push(&c);
}

Cell* push_raw(u32 high, u32 low) {
  const Cell c{TYPE_FLOAT, 0, low, high};
  return stack::push(&c);
}

// Writes the result into the first argument slot and returns that cell.
Cell* box(double value) { return make_at(stack::arguments(), value); }

// Clears only the sign bit, so -0.0 becomes 0.0 and a NaN keeps its other bits.
double abs_bits(double value) { return from_bits(bits_of(value) & ~(1ull << 63)); }

namespace {

[[noreturn]] void bad_to(i32 type, const Cell* spec) {
  const Cell t = datatype::value(static_cast<u32>(type));
  const Cell s = *spec;
  fire(ErrorCategory::script, script_error::bad_to_arg, &t, &s);
}

}  // namespace

// Only integer! and float! count as numbers here; any other type fires bad_to_arg naming float!.
double get_number(const Cell* cell) {
  switch (type_of(cell)) {
    case TYPE_INTEGER: return static_cast<i32>(cell->data2);
    case TYPE_FLOAT: return get(cell);
    default: bad_to(TYPE_FLOAT, cell);
  }
}

i32 to_integer_checked(const Cell* cell) {
  if (type_of(cell) == TYPE_INTEGER) return static_cast<i32>(cell->data2);
  const double v = get(cell);
  // The negated test also rejects NaN, since every comparison with it fails. Values inside the
  // bounds truncate toward zero, so -2147483648.9 gives INT32_MIN.
  if (!(v > -2147483649.0 && v < 2147483648.0)) {
    const Cell c = *cell;
    fire(ErrorCategory::script, script_error::out_of_range, &c);
  }
  return static_cast<i32>(v);
}

// The characters from the string's position to its tail, read as a decimal number.
double from_string(i32 type, Cell* spec) {
  const i32 count = string::length_from_head(spec);
  // The unit width of the string's buffer is passed so that the lexer reads the characters at the
  // width they are stored in.
  const u32 unit = memory::unit_of(memory::series_of(spec->data2));
  i32 error = 0;
  const double v = count == 0 ? 0.0
                              : lexer::text_to_float(arena::at(string::head_address(spec)), count,
                                                     static_cast<int>(unit), &error);
  // An empty string never reaches the lexer, and it fails like unparsable text, with bad_to for
  // the requested type.
  if (count == 0 || error != 0) bad_to(type, spec);
  return v;
}

bool load_text_value(Cell* text, Cell* result) {
  *result = lexer::load_scalar(text);
  // Result is written whether or not the load succeeds; only a none result counts as failure.
  return type_of(result) != TYPE_NONE;
}

// percent! from text: a loaded float!, percent! or integer!.
double percent_from_string(Cell* spec) {
  Cell value{};
  // The boolean is not used: a none result falls through to the default case and fires.
  load_text_value(spec, &value);
  switch (type_of(&value)) {
    case TYPE_FLOAT: case TYPE_PERCENT: return get(&value);
    case TYPE_INTEGER: return static_cast<i32>(value.data2);
    default: bad_to(TYPE_PERCENT, spec);
  }
}

double from_block(Cell* block) {
  // Needs exactly two numbers [m e] from the head and gives m × 10^trunc(e); for example, [1.5
  // 2.7] gives 150.0.
  if (block::length_from_head(block) != 2) bad_to(TYPE_FLOAT, block);
  const Cell* values = block::head_cell(block);
  const double m = get_number(values);
  const double e = get_number(values + 1);
  return m * std::pow(10.0, std::trunc(e));
}

double from_binary(const Cell* binary) {
  Cell b = *binary;
  const i32 n = series::get_length(&b, false);
  const u8* p = arena::at(series::first_of(&b) + static_cast<u32>(series::head_index(&b)));
  u64 bits = 0;
  // Reads up to the first 8 bytes big-endian. A shorter binary fills only the low bits, so the
  // single byte 01h gives the smallest subnormal, and an empty binary gives 0.0.
  for (i32 i = 0; i < n && i < 8; ++i) bits = (bits << 8) | p[i];
  return from_bits(bits);
}

double random_value(double limit, bool secure) {
  // Without /secure, one draw from the generator is scaled by 2147483647 and then by the limit.
  if (!secure) return random::next() / 2147483647.0 * limit;
  const std::optional<i32> s1 = random::secure_next();
  const std::optional<i32> s2 = random::secure_next();
  if (!s1 || !s2) fire(ErrorCategory::internal, internal_error::feature_na);
  // A missing secure draw fires feature_na; otherwise s2 is the whole part and s1/2147483647 the
  // fraction, scaled by limit / 2^31.
  return (*s2 + *s1 / 2147483647.0) * limit / 2147483648.0;
}

Cell* make(Cell* result, Cell* spec, i32 type) {
  double v = 0;
  switch (type_of(spec)) {
    case TYPE_FLOAT: case TYPE_PERCENT:
      // float! and percent! specs are retyped in place and returned as spec, leaving result
      // untouched.
      spec->header = static_cast<u32>(type);
      return spec;
    case TYPE_CHAR: case TYPE_INTEGER: v = static_cast<i32>(spec->data2); break;
    // time! shares the float bit layout, so get reads its value directly.
    case TYPE_TIME: v = get(spec); break;
    case TYPE_MONEY: v = money::to_float(*spec); break;
    case TYPE_BINARY: v = from_binary(spec); break;
    case TYPE_BLOCK: case TYPE_PAREN: case TYPE_HASH: v = from_block(spec); break;
    case TYPE_STRING: case TYPE_FILE: case TYPE_URL: case TYPE_TAG: case TYPE_EMAIL:
    case TYPE_REF:
      // float! parses the text as a decimal number; percent! loads a scalar and accepts a float!,
      // percent! or integer!.
      v = type == TYPE_FLOAT ? from_string(type, spec) : percent_from_string(spec);
      break;
    default:
      bad_to(type, spec);
  }
  result->header = static_cast<u32>(type);
  set(result, v);
  return result;
}

Cell* power() {
  Cell* base = stack::argument(0);
  Cell* exponent = stack::argument(1);
  const u32 t = type_of(exponent);
  // The exponent must be an integer! or float!; any other type fires expect_arg with the call, the
  // type and the word `exponent`. The base is overwritten with the result.
  if (t != TYPE_INTEGER && t != TYPE_FLOAT) {
    const Cell call = stack::get_call();
    const Cell type = datatype::value(t);
    const Cell word = names::word("exponent");
    fire(ErrorCategory::script, script_error::expect_arg, &call, &type, &word);
  }
  const double e = t == TYPE_INTEGER ? static_cast<i32>(exponent->data2) : get(exponent);
  set(base, std::pow(get(base), e));
  return base;
}

namespace {

Cell* random(Cell* value, const RandomArgs& args) {
  // With /seed, the two halves of the value are XORed to seed the generator, and the value becomes
  // unset.
  if (args.seed) {
    random::seed(value->data2 ^ value->data3);
    return cell::set_type(value, TYPE_UNSET);
  }
  set(value, random_value(get(value), args.secure));
  return value;
}

i32 append_text(Cell* out, const char* text, i32 budget) {
  // The budget drops by the byte length of the text, and that length is also what gets appended.
  const i32 n = static_cast<i32>(std::strlen(text));
  string::concatenate_literal_part(out, text, n);
  return budget - n;
}

i32 form(Cell* value, Cell* out, Cell*, i32 budget) {
  return append_text(out, form_float(get(value), FLOAT), budget);
}

i32 mold(Cell* value, Cell* out, const MoldArgs&, i32 budget, i32) {
  return append_text(out, dtoa::form_float(get(value), 0, true), budget);
}

Cell* absolute() {
  Cell* v = stack::argument(0);
  set(v, abs_bits(get(v)));
  return v;
}

Cell* negate(Cell* value) {
  set(value, 0.0 - get(value));
  return value;
}

i32 truncated(const Cell* value) {
  const double v = std::trunc(get(value));
  // Out-of-range values and NaN give INT32_MIN, which is even. Truncation is toward zero, so 3.7
  // and -3.7 both give odd numbers (3 and -3).
  return v > -2147483649.0 && v < 2147483648.0 ? static_cast<i32>(v) : INT32_MIN;
}

bool even_q(Cell* value) { return (truncated(value) & 1) == 0; }
bool odd_q(Cell* value) { return (truncated(value) & 1) != 0; }

// The lexer's loaders of float literals ("1.5", "1e10", "1.#INF"), keeping the new-line flag
// of the cell the lexer made.
void load_float(lexer::LexerState& state, const lexer::Token&, const lexer::Scanned& scanned) {
  Cell* c = cell::set_type(lexer::new_cell(state), TYPE_FLOAT);
  set(c, scanned.number);
}

// The five arithmetic actions all go through do_math, each with its operation code.
Cell* add() { return do_math(ADD); }
Cell* subtract() { return do_math(SUBTRACT); }
Cell* multiply() { return do_math(MULTIPLY); }
Cell* divide() { return do_math(DIVIDE); }
Cell* remainder() { return do_math(REMAINDER); }

}  // namespace

void init() {
  // to shares make's entry, and every slot not listed is absent.
  datatype::register_(
      TYPE_FLOAT, 0, "float!",
      datatype::entries(
          {{Slot::make, &make}, {Slot::random, &random}, {Slot::to, &make},
           {Slot::form, &form}, {Slot::mold, &mold}, {Slot::compare, &compare},
           {Slot::absolute, &absolute}, {Slot::add, &add}, {Slot::divide, &divide},
           {Slot::multiply, &multiply}, {Slot::negate, &negate}, {Slot::power, &power},
           {Slot::remainder, &remainder}, {Slot::round, &round}, {Slot::subtract, &subtract},
           {Slot::even_q, &even_q}, {Slot::odd_q, &odd_q}},
          datatype::absent));
  // Both token kinds share one loader, since each arrives with its value already in
  // scanned.number.
  lexer::set_loader(lexer::T_FLOAT, load_float);
  lexer::set_loader(lexer::T_NAN_INF, load_float);
}

}  // namespace zel::float_
