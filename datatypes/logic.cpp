// unset!, none! and logic!: constructors, the truth tests and their actions.
#include "datatypes/logic.h"

#include "datatypes/block.h"
#include "datatypes/constants.h"
#include "datatypes/registry.h"
#include "datatypes/string.h"
#include "runtime/fire.h"
#include "runtime/stack.h"
#include "services/random.h"

namespace zel {

namespace {

// Retypes the argument cell in place, keeping its payloads.
Cell* retype_last(u32 type) { return cell::set_type(stack::arguments(), type); }

Cell* append_typed(Cell* block, Cell value) {
  Cell* c = block::alloc_tail(block);
  *c = value;
  return c;
}

// Answer of the compare functions of the three types for two values of the same type.
i32 same_type_answer(i32 op, i32 difference) {
  // Only the listed op codes answer the difference of the two values; every other op answers -2.
  switch (op) {
    case 0: case 1: case 2: case 7: case 8: case 9: case 12: return difference;
    default: return -2;
  }
}

// Appends text, wrapped in "#(" and ")" when all is set, and answers budget less the characters
// written: "none" with all costs 7, so a budget of 100 gives 93. Nothing stops the result going
// below zero.
i32 mold_literal(Cell* out, const char* text, bool all, i32 budget) {
  i32 n = 0;
  if (all) {
    string::concatenate_literal(out, "#(");
    n += 2;
  }
  string::concatenate_literal(out, text);
  for (const char* p = text; *p; ++p) ++n;
  if (all) {
    string::concatenate_literal(out, ")");
    ++n;
  }
  return budget - n;
}

}  // namespace

namespace unset {

Cell* push_last() { return retype_last(TYPE_UNSET); }
Cell* make_in(Cell* block) { return append_typed(block, constants::unset_value); }
Cell* push() { return stack::push(&constants::unset_value); }

namespace {
// The prototype and spec are ignored; the single unset value is pushed.
Cell* make(Cell*, Cell*, i32) { return push(); }
// unset forms as nothing, so the budget comes back untouched.
i32 form(Cell*, Cell*, Cell*, i32 budget) { return budget; }
i32 mold(Cell*, Cell* out, const MoldArgs& args, i32 budget, i32) {
  return mold_literal(out, "unset", args.all, budget);
}
i32 compare(Cell*, Cell* value2, i32 op) {
  // Two unset values always differ by 0.
  return type_of(value2) == TYPE_UNSET ? same_type_answer(op, 0) : -2;
}
}  // namespace

void init() {
  datatype::register_(TYPE_UNSET, 0, "unset!",
                      datatype::entries({{Slot::make, &make},
                                         {Slot::to, &make},
                                         {Slot::form, &form},
                                         {Slot::mold, &mold},
                                         {Slot::compare, &compare}},
                                        datatype::absent));
}

}  // namespace unset

namespace none {

Cell* push_last() { return retype_last(TYPE_NONE); }
Cell* make_in(Cell* block) { return append_typed(block, constants::none_value); }
Cell* push() { return stack::push(&constants::none_value); }

namespace {
Cell* make(Cell*, Cell*, i32) { return push(); }
// none forms as "none", never with "#( )".
i32 form(Cell*, Cell* out, Cell*, i32 budget) { return mold_literal(out, "none", false, budget); }
i32 mold(Cell*, Cell* out, const MoldArgs& args, i32 budget, i32) {
  return mold_literal(out, "none", args.all, budget);
}
i32 compare(Cell*, Cell* value2, i32 op) {
  return type_of(value2) == TYPE_NONE ? same_type_answer(op, 0) : -2;
}
// clear, find, select, remove and take of none all answer none, by retyping the argument cell in
// place.
Cell* to_none(Cell*) { return push_last(); }
Cell* search(Cell*, Cell*, const FindArgs&) { return push_last(); }
Cell* remove(Cell*, Cell*, Cell*) { return push_last(); }
Cell* take(Cell*, Cell*, bool, bool) { return push_last(); }
i32 length(Cell*) { return -1; }
}  // namespace

void init() {
  datatype::register_(TYPE_NONE, 0, "none!",
                      datatype::entries({{Slot::make, &make},
                                         {Slot::to, &make},
                                         {Slot::form, &form},
                                         {Slot::mold, &mold},
                                         {Slot::compare, &compare},
                                         {Slot::clear, &to_none},
                                         {Slot::find, &search},
                                         {Slot::length_q, &length},
                                         {Slot::remove, &remove},
                                         {Slot::select, &search},
                                         {Slot::take, &take}},
                                        datatype::absent));
}

}  // namespace none

namespace logic {

// Reuses the argument cell: the flag goes in payload 1 as 1 or 0, and payloads 2 and 3 are left as
// they were.
Cell* box(bool v) {
  Cell* c = stack::arguments();
  *c = Cell{TYPE_LOGIC, v ? 1u : 0u, c->data2, c->data3};
  return c;
}

Cell* make_in(Cell* block, bool v) {
  return append_typed(block, Cell{TYPE_LOGIC, v ? 1u : 0u, 0, 0});
}

Cell* push(bool v) {
  const Cell c{TYPE_LOGIC, v ? 1u : 0u, 0, 0};
  return stack::push(&c);
}

bool true_q(const Cell* value, bool check, const Cell* name) {
  // Without check an unset value is true, since false_value_q only makes none and a logic cell
  // whose payload 1 is not 1 false. A null name gives an empty cell as the error argument.
  if (check && type_of(value) == TYPE_UNSET) {
    const Cell n = name ? *name : Cell{};
    fire(ErrorCategory::script, script_error::no_value, &n);
  }
  return !false_value_q(value);
}

bool check_arg_true_q() {
  const Cell* c = stack::arguments();
  if (type_of(c) == TYPE_UNSET) fire(ErrorCategory::script, script_error::no_return);
  return !false_value_q(c);
}

bool false_q() { return false_value_q(stack::arguments()); }

bool top_false_q() {
  // The top of the stack is tested when anything was pushed above the arguments; otherwise the
  // argument cell is tested.
  const Cell* c = stack::record.top > stack::arguments() ? stack::get_top() : stack::arguments();
  return false_value_q(c);
}

bool top_true_q() { return !top_false_q(); }

Cell* do_bitwise(int op) {
  Cell* left = stack::arguments();
  Cell* right = left + 1;
  // A right argument that is not logic raises expect-arg, naming the call and the right argument's
  // type.
  if (type_of(right) != TYPE_LOGIC) {
    const Cell call = stack::get_call();
    const Cell type = datatype::value(type_of(right));
    fire(ErrorCategory::script, script_error::expect_arg, &call, &type);
  }
  // The codes are MathOp's AND (6) and OR (5), with any other code taken as XOR. The left cell is
  // changed in place: true (1) XOR true (1) gives 0, which is false.
  switch (op) {
    case 6: left->data1 &= right->data1; break;
    case 5: left->data1 |= right->data1; break;
    default: left->data1 ^= right->data1; break;
  }
  return left;
}

namespace {

// payload 3 is the high word and payload 2 the low word of the float64, as float! stores it.
u64 float_bits(const Cell* c) { return (static_cast<u64>(c->data3) << 32) | c->data2; }

Cell* to(Cell*, Cell* spec, i32) {
  if (type_of(spec) == TYPE_LOGIC) return spec;
  // none gives false and any other value gives true, so to logic! 0 is true while make logic! 0 is
  // false.
  return type_of(spec) == TYPE_NONE ? &constants::false_value : &constants::true_value;
}

Cell* make(Cell* prototype, Cell* spec, i32 type) {
  switch (type_of(spec)) {
    case TYPE_INTEGER:
      *prototype = Cell{TYPE_LOGIC, spec->data2 != 0 ? 1u : 0u, 0, 0};
      return prototype;
    case TYPE_FLOAT: case TYPE_PERCENT:
      // Not zero: any bit set besides the sign (NaN is true, -0.0 false).
      *prototype = Cell{TYPE_LOGIC, (float_bits(spec) << 1) != 0 ? 1u : 0u, 0, 0};
      return prototype;
    default:
      return to(prototype, spec, type);
  }
}

i32 form(Cell* value, Cell* out, Cell*, i32 budget) {
  return mold_literal(out, value->data1 ? "true" : "false", false, budget);
}
i32 mold(Cell* value, Cell* out, const MoldArgs& args, i32 budget, i32) {
  return mold_literal(out, value->data1 ? "true" : "false", args.all, budget);
}
i32 compare(Cell* value1, Cell* value2, i32 op) {
  if (type_of(value2) != TYPE_LOGIC) return -2;
  // The difference is 1 for true against false and -1 for false against true.
  return same_type_answer(op, static_cast<i32>(value1->data1) - static_cast<i32>(value2->data1));
}
Cell* complement(Cell* value) {
  // Only bit 0 flips: 1 (true) becomes 0 (false).
  value->data1 ^= 1;
  return value;
}
Cell* random(Cell* value, const RandomArgs& args) {
  // With seed, the flag's payload seeds the generator and the result is unset.
  if (args.seed) {
    random::seed(value->data1);
    return cell::set_type(value, TYPE_UNSET);
  }
  i32 drawn;
  if (args.secure) {
    const std::optional<i32> r = random::secure_next();
    // If the secure source gives no value, feature-na is raised.
    if (!r) fire(ErrorCategory::internal, internal_error::feature_na);
    drawn = *r;
  } else {
    drawn = random::next();
  }
  // One draw decides: any draw above 1073741823 gives true, any other gives false.
  value->data1 = drawn > 1073741823 ? 1 : 0;
  return value;
}

// These pass the MathOp codes AND, OR and XOR to do_bitwise.
Cell* and_tilde() { return do_bitwise(6); }
Cell* or_tilde() { return do_bitwise(5); }
Cell* xor_tilde() { return do_bitwise(7); }

}  // namespace

void init() {
  // make and to are registered separately because they differ: make tests an integer, float or
  // percent for zero, while to only tells none apart.
  datatype::register_(
      TYPE_LOGIC, 0, "logic!",
      datatype::entries({{Slot::make, &make}, {Slot::random, &random}, {Slot::to, &to},
                         {Slot::form, &form}, {Slot::mold, &mold}, {Slot::compare, &compare},
                         {Slot::and_tilde, &and_tilde}, {Slot::complement, &complement},
                         {Slot::or_tilde, &or_tilde}, {Slot::xor_tilde, &xor_tilde}},
                        datatype::absent));
}

}  // namespace logic

}  // namespace zel
