// char!: constructors, arithmetic, conversion, mold, form and comparison.
#include "datatypes/char.h"

#include "datatypes/block.h"
#include "datatypes/float.h"
#include "datatypes/integer.h"
#include "datatypes/registry.h"
#include "datatypes/series.h"
#include "datatypes/string.h"
#include "datatypes/string_mold.h"
#include "datatypes/vector.h"
#include "runtime/fire.h"
#include "runtime/stack.h"
#include "runtime/utf8_decoder.h"

namespace zel::char_ {

namespace {

// Fires the script error with char! as its first argument and a copy of the spec as its second.
[[noreturn]] void fire_with_type(int id, const Cell* spec) {
  const Cell type = datatype::value(TYPE_CHAR);
  const Cell s = *spec;
  fire(ErrorCategory::script, id, &type, &s);
}

// Fires out-of-range with a copy of the spec as its only argument.
[[noreturn]] void out_of_range(const Cell* spec) {
  const Cell s = *spec;
  fire(ErrorCategory::script, script_error::out_of_range, &s);
}

// The string types whose head character can make a char!.
bool string_type_q(u32 t) {
  return t == TYPE_STRING || t == TYPE_FILE || t == TYPE_URL || t == TYPE_TAG ||
         t == TYPE_EMAIL || t == TYPE_REF;
}

// The UTF-8 sequence at a binary's head; an invalid one gives FFFEh. An empty binary has no
// codepoint to give and is refused like an empty string.
i64 from_utf8(const Cell* spec) {
  Cell s = *spec;
  const i32 available = series::get_length(&s, false);
  if (available <= 0) fire_with_type(script_error::bad_to_arg, spec);
  const u8* p = arena::at(series::first_of(&s) + static_cast<u32>(series::head_index(&s)));
  // A lead byte that announces no size is read as one byte. A sequence longer than what remains is
  // cut: a 3-byte lead with 2 bytes left is decoded over 2 bytes.
  const i32 announced = unicode::utf8_char_size(*p);
  i32 length = announced == 0 ? 1 : (announced > available ? available : announced);
  const i32 cp = unicode::decode_utf8_checked(p, length);
  return cp < 0 ? 0xFFFE : cp;
}

Cell* make(Cell* cell, Cell* spec, i32) {
  i64 cp = 0;
  const u32 t = type_of(spec);
  if (string_type_q(t)) {
    Cell s = *spec;
    // A string at its tail has no character to give, so it is refused with bad-to-arg.
    if (string::at_tail_q(&s)) fire_with_type(script_error::bad_to_arg, spec);
    cp = string::get_char(string::head_address(&s), memory::unit_of(memory::series_of(s.data2)));
  } else if (t == TYPE_CHAR || t == TYPE_INTEGER) {
    cp = integer::get(spec);
  } else if (t == TYPE_FLOAT || t == TYPE_PERCENT) {
    const double v = float_::get(spec);
    // Written as a negated range test so that NaN is refused too. Truncation toward zero turns
    // -1.5 into -1, which the shared check below refuses, and 1114111.9 into 10FFFFh.
    if (!(v > -2.0 && v < static_cast<double>(kMaxCodepoint) + 1.0)) out_of_range(spec);
    cp = static_cast<i64>(v);
  } else if (t == TYPE_BINARY) {
    cp = from_utf8(spec);
  } else {
    fire_with_type(script_error::bad_to_arg, spec);
  }
  // Every accepted source meets this one range check. Integer 110000h or -1 gives out-of-range.
  if (cp < 0 || cp > kMaxCodepoint) out_of_range(spec);
  *cell = Cell{TYPE_CHAR, 0, static_cast<u32>(cp), 0};
  return cell;
}

i32 form(Cell* value, Cell* out, Cell*, i32 budget) {
  string::append_char_to(out, value->data2);
  // Form charges one unit of the budget per character, whatever the codepoint.
  return budget - 1;
}

i32 mold(Cell* value, Cell* out, const MoldArgs& args, i32 budget, i32) {
  string::concatenate_literal(out, "#\"");
  string::append_escaped_char(out, value->data2, args.all);
  string::concatenate_literal(out, "\"");
  // Mold charges a fixed 4 units, the quotes and the sign plus one character, even when escaping
  // writes more.
  return budget - 4;
}

i32 compare(Cell* value1, Cell* value2, i32 op) {
  const u32 t2 = type_of(value2);
  // For ops 12 and 2 a non-char value is simply unequal (1). For the other ops an integer compares
  // by value, and any other type answers -2.
  if ((op == 12 || op == 2) && t2 != TYPE_CHAR) return 1;
  if (t2 != TYPE_CHAR && t2 != TYPE_INTEGER) return -2;
  const i32 a = integer::get(value1);
  const i32 b = integer::get(value2);
  return a < b ? -1 : (a > b ? 1 : 0);
}

Cell* add() { return char_::do_math(integer::ADD); }
Cell* subtract() { return char_::do_math(integer::SUBTRACT); }
Cell* multiply() { return char_::do_math(integer::MULTIPLY); }
Cell* divide() { return char_::do_math(integer::DIVIDE); }
Cell* remainder() { return char_::do_math(integer::REMAINDER); }
Cell* and_tilde() { return char_::do_math(integer::AND); }
Cell* or_tilde() { return char_::do_math(integer::OR); }
Cell* xor_tilde() { return char_::do_math(integer::XOR); }

}  // namespace

Cell* push(u32 cp) {
  const Cell c{TYPE_CHAR, 0, cp, 0};
  return stack::push(&c);
}

Cell* make_in(Cell* block, u32 cp) {
  Cell* c = block::alloc_tail(block);
  *c = Cell{TYPE_CHAR, 0, cp, 0};
  return c;
}

// Left is a char! argument changed in place. The right operand gives an i32: a char or integer by
// value, a float truncated after a range check, and a vector hands the whole operation to the
// vector code.
Cell* do_math(int op) {
  Cell* left = stack::argument(0);
  Cell* right = stack::argument(1);
  i32 r;
  switch (type_of(right)) {
    case TYPE_CHAR: case TYPE_INTEGER: r = integer::get(right); break;
    case TYPE_FLOAT: {
      const double v = float_::get(right);
      if (!(v > -2147483649.0 && v < 2147483648.0)) fire(ErrorCategory::math, math_error::overflow);
      r = static_cast<i32>(v);
      break;
    }
    case TYPE_VECTOR:
      return vector::do_math_scalar(op, right, left, true, left);
    default: {
      const Cell type = datatype::value(type_of(right));
      fire(ErrorCategory::script, script_error::invalid_type, &type);
    }
  }
  // The scratch cell lets the integer operation report a result that left the integer type.
  // Division passes none, so the scratch stays integer.
  Cell scratch{TYPE_INTEGER, 0, 0, 0};
  const i32 v = integer::do_math_op(integer::get(left), r, op,
                                    op == integer::DIVIDE ? nullptr : &scratch);
  // The result must stay an integer within 0 to 10FFFFh. For example, #"a" (97) minus 98 gives -1
  // and fires overflow.
  if (type_of(&scratch) != TYPE_INTEGER || v < 0 || static_cast<u32>(v) > kMaxCodepoint) {
    fire(ErrorCategory::math, math_error::overflow);
  }
  left->data2 = static_cast<u32>(v);
  return left;
}

void init() {
  using datatype::inherit;
  // Registered as a child of integer!, so the slots marked inherit use integer!'s handlers.
  // Integer's init must therefore run first.
  datatype::register_(
      TYPE_CHAR, TYPE_INTEGER, "char!",
      datatype::entries(
          {{Slot::make, &make}, {Slot::random, inherit}, {Slot::to, &make}, {Slot::form, &form},
           {Slot::mold, &mold}, {Slot::compare, &compare}, {Slot::absolute, inherit},
           {Slot::add, &add}, {Slot::divide, &divide}, {Slot::multiply, &multiply},
           {Slot::remainder, &remainder}, {Slot::subtract, &subtract}, {Slot::even_q, inherit},
           {Slot::odd_q, inherit}, {Slot::and_tilde, &and_tilde}, {Slot::or_tilde, &or_tilde},
           {Slot::xor_tilde, &xor_tilde}},
          datatype::absent));
}

}  // namespace zel::char_
