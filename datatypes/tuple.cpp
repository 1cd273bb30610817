// tuple!: cells and makers, make and to, text, random bytes, complement, length, pick and the
// registration.
#include "datatypes/float.h"
#include "datatypes/tuple.h"

#include <cmath>

#include "datatypes/block.h"
#include "datatypes/integer.h"
#include "datatypes/point_float.h"
#include "datatypes/registry.h"
#include "datatypes/series.h"
#include "datatypes/string.h"
#include "datatypes/tuple_actions.h"
#include "runtime/fire.h"
#include "runtime/stack.h"
#include "runtime/symbols.h"
#include "services/lexer_entry.h"
#include "services/random.h"

namespace zel::tuple {

namespace {

// Raises bad-to-arg with tuple! and the spec.
[[noreturn]] void bad_to_arg(const Cell* spec) {
  const Cell type = datatype::value(TYPE_TUPLE);
  const Cell s = *spec;
  fire(ErrorCategory::script, script_error::bad_to_arg, &type, &s);
}

// Builds a fresh header and zeroes the payload. A length under 3 is raised to 3, so start(c, 2)
// makes a 3-byte tuple whose third byte is 0.
Cell* start(Cell* c, int length) {
  *c = Cell{TYPE_TUPLE | (static_cast<u32>(length < kMinLength ? kMinLength : length)
                          << kLengthShift),
            0, 0, 0};
  return c;
}

bool string_type_q(u32 t) {
  return t == TYPE_STRING || t == TYPE_FILE || t == TYPE_URL || t == TYPE_TAG ||
         t == TYPE_EMAIL || t == TYPE_REF;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A byte of a block spec: an integer, a char or a float truncated toward zero, within 0..255.
u8 spec_byte(const Cell* v, const Cell* spec) {
  double n = 0;
  switch (type_of(v)) {
    case TYPE_INTEGER: case TYPE_CHAR: n = static_cast<i32>(v->data2); break;
    case TYPE_FLOAT: n = std::trunc(float_::get(v)); break;
    default: bad_to_arg(spec);
  }
  if (!(n >= 0 && n <= 255)) bad_to_arg(spec);
  return static_cast<u8>(n);
}

// Every byte is checked before the result cell is touched, so a bad element leaves the result as
// it was. [1 2] gives 1.2.0.
Cell* from_block(Cell* result, Cell* spec) {
  Cell b = *spec;
  const i32 n = block::length_from_head(&b);
  if (n > kMaxLength) bad_to_arg(spec);
  u8 bytes[kMaxLength] = {};
  const Cell* v = block::head_cell(&b);
  for (i32 i = 0; i < n; ++i) bytes[i] = spec_byte(&v[i], spec);
  start(result, n);
  for (i32 i = 0; i < n; ++i) set_byte(result, i, bytes[i]);
  return result;
}

// Serves make and to alike. An issue! goes through from_hex, which pushes its tuple onto the stack
// instead of filling result. Text is loaded as a scalar and must yield a tuple!.
Cell* to(Cell* result, Cell* spec, i32) {
  switch (type_of(spec)) {
    case TYPE_BLOCK: case TYPE_PAREN: case TYPE_HASH: return from_block(result, spec);
    case TYPE_BINARY: return from_binary(spec, result);
    case TYPE_ISSUE: return from_hex(spec);
    case TYPE_TUPLE: return spec;
    default:
      if (string_type_q(type_of(spec))) {
        const Cell value = lexer::load_scalar(spec);
        if (type_of(&value) == TYPE_TUPLE) {
          *result = value;
          return result;
        }
      }
      bad_to_arg(spec);
  }
}

i32 form(Cell* value, Cell* out, Cell*, i32 budget) {
  char text[kMaxLength * 4];
  i32 n = 0;
  for (int i = 0; i < length_of(value); ++i) {
    if (i > 0) text[n++] = '.';
    const int b = byte_at(value, i);
    if (b >= 100) text[n++] = static_cast<char>('0' + b / 100);
    if (b >= 10) text[n++] = static_cast<char>('0' + b / 10 % 10);
    text[n++] = static_cast<char>('0' + b % 10);
  }
  string::concatenate_literal_part(out, text, n);
  return budget - n;
}

i32 mold(Cell* value, Cell* out, const MoldArgs& args, i32 budget, i32) {
  return form(value, out, args.part, budget);
}

// With /seed the XOR of all three payload words, including bytes past the length, seeds the
// generator, and the value turns into unset!. Otherwise each byte b becomes one less than
// random::int_ of b + 1, and an empty answer raises feature-na.
Cell* random(Cell* value, const RandomArgs& args) {
  if (args.seed) {
    random::seed(value->data1 ^ value->data2 ^ value->data3);
    return cell::set_type(value, TYPE_UNSET);
  }
  for (int i = 0; i < length_of(value); ++i) {
    const std::optional<i32> r = random::int_(args.secure, byte_at(value, i) + 1);
    if (!r) fire(ErrorCategory::internal, internal_error::feature_na);
    set_byte(value, i, static_cast<u8>(*r - 1));
  }
  return value;
}

// Only bytes within the length are inverted: 0.255.16 becomes 255.0.239.
Cell* complement(Cell* value) {
  for (int i = 0; i < length_of(value); ++i) {
    set_byte(value, i, static_cast<u8>(~byte_at(value, i)));
  }
  return value;
}

i32 length_q(Cell* value) { return length_of(value); }

// The index is 1-based; outside 1..length it raises out-of-range with the index as an integer!.
Cell* pick(Cell* value, i32 index, Cell*) {
  if (index < 1 || index > length_of(value)) {
    const Cell i{TYPE_INTEGER, 0, static_cast<u32>(index), 0};
    fire(ErrorCategory::script, script_error::out_of_range, &i);
  }
  return integer::push(byte_at(value, index - 1));
}

}  // namespace

// Masking with 0x1FFFFFFF clears the top three header bits together with the old length. The new
// length is not checked.
void set_length(Cell* c, int length) {
  c->header = (c->header & ~kLengthMask & 0x1FFFFFFFu) | (static_cast<u32>(length) << kLengthShift);
}

// The payload words are stored as given; only the length is clamped up to 3.
Cell* push(int length, u32 word1, u32 word2, u32 word3) {
  Cell c{};
  start(&c, length);
  c.data1 = word1;
  c.data2 = word2;
  c.data3 = word3;
  return stack::push(&c);
}

// Only the low byte of each value is kept: 256 becomes 0.
Cell* push_bytes(const i32* values, int count) {
  Cell c{};
  start(&c, count);
  for (int i = 0; i < count; ++i) set_byte(&c, i, static_cast<u8>(values[i]));
  return stack::push(&c);
}

// Bytes are truncated to 8 bits: (255, 0, 0, -1) gives 255.0.0.
Cell* make_rgba(Cell* c, i32 r, i32 g, i32 b, i32 a) {
  start(c, a == -1 ? 3 : 4);
  set_byte(c, 0, static_cast<u8>(r));
  set_byte(c, 1, static_cast<u8>(g));
  set_byte(c, 2, static_cast<u8>(b));
  if (a != -1) set_byte(c, 3, static_cast<u8>(a));
  return c;
}

// Bytes are read from the binary's head index. A negative length reads nothing, so the result is
// 0.0.0. Twenty available bytes give their first 12.
Cell* from_binary(const Cell* binary, Cell* c) {
  Cell b = *binary;
  const i32 available = series::get_length(&b, false);
  const i32 n = available < kMaxLength ? (available < 0 ? 0 : available) : kMaxLength;
  const u8* p = arena::at(series::first_of(&b) + static_cast<u32>(series::head_index(&b)));
  u8 bytes[kMaxLength] = {};
  for (i32 i = 0; i < n; ++i) bytes[i] = p[i];
  start(c, n);
  for (i32 i = 0; i < n; ++i) set_byte(c, i, bytes[i]);
  return c;
}

// The length is checked before any digit is stored, so the array of 8 is enough. Three digits are
// doubled: F80 gives 255.136.0 (digit × 17). Six or eight digits are read in pairs as 3 or 4
// bytes. The result is pushed on the stack.
Cell* from_hex(const Cell* issue) {
  i32 length = 0;
  const char* text = symbol_table::name(static_cast<i32>(issue->data2), &length);
  if (length != 3 && length != 6 && length != 8) integer::error_invalid_data(issue);
  int digits[8];
  for (i32 i = 0; i < length; ++i) {
    digits[i] = hex_digit(text[i]);
    if (digits[i] < 0) integer::error_invalid_data(issue);
  }
  i32 bytes[4];
  const int count = length == 3 ? 3 : length / 2;
  for (int i = 0; i < count; ++i) {
    bytes[i] = length == 3 ? digits[i] * 17 : digits[2 * i] * 16 + digits[2 * i + 1];
  }
  return push_bytes(bytes, count);
}

// Bytes past the length are not looked at.
bool all_zero_q(const Cell* c) {
  for (int i = 0; i < length_of(c); ++i) {
    if (byte_at(c, i) != 0) return false;
  }
  return true;
}

// No parent type. make and to share one function, and the arithmetic, path and reverse entries
// come from the other tuple files.
void init() {
  datatype::register_(
      TYPE_TUPLE, 0, "tuple!",
      datatype::entries(
          {{Slot::make, &to}, {Slot::random, &random}, {Slot::to, &to}, {Slot::form, &form},
           {Slot::mold, &mold}, {Slot::eval_path, &action::eval_path},
           {Slot::compare, &compare}, {Slot::add, &action::add},
           {Slot::divide, &action::divide}, {Slot::multiply, &action::multiply},
           {Slot::remainder, &action::remainder}, {Slot::subtract, &action::subtract},
           {Slot::and_tilde, &action::and_tilde}, {Slot::complement, &complement},
           {Slot::or_tilde, &action::or_tilde}, {Slot::xor_tilde, &action::xor_tilde},
           {Slot::length_q, &length_q}, {Slot::pick, &pick}, {Slot::reverse, &action::reverse}},
          datatype::absent));
}

}  // namespace zel::tuple
