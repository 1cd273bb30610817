// typeset!: bit operations, make, mold, compare, the bitwise actions and find.
#include "datatypes/typeset.h"

#include "datatypes/block.h"
#include "datatypes/constants.h"
#include "datatypes/context.h"
#include "datatypes/registry.h"
#include "datatypes/string.h"
#include "runtime/fire.h"
#include "runtime/stack.h"

namespace zel::typeset {

namespace {

// Raises script invalid-arg with a copy of the value.
[[noreturn]] void invalid_arg(const Cell* value) {
  const Cell v = *value;
  fire(ErrorCategory::script, script_error::invalid_arg, &v);
}

// An empty typeset has no bits set in any of its three payload words.
Cell empty_typeset() { return Cell{TYPE_TYPESET, 0, 0, 0}; }

// Serves make and to. A typeset! spec is returned as it is. A block! spec is folded through add
// into a new cell pushed on the stack. Anything else raises bad-to-arg naming typeset!.
Cell* make(Cell*, Cell* spec, i32) {
  if (type_of(spec) == TYPE_TYPESET) return spec;
  if (type_of(spec) != TYPE_BLOCK) {
    const Cell type = datatype::value(TYPE_TYPESET);
    const Cell s = *spec;
    fire(ErrorCategory::script, script_error::bad_to_arg, &type, &s);
  }
  Cell* made = stack::push(&constants::unset_value);
  *made = empty_typeset();
  Cell* tail = block::tail_cell(spec);
  for (Cell* c = block::head_cell(spec); c < tail; ++c) add(made, c);
  return made;
}

// Writes the names of set types in ascending id order, separated by single spaces. Unless
// args.only is set, the names are wrapped in "make typeset! [" and "]". Each write lowers the
// budget, and the loop stops once the budget is negative.
i32 mold(Cell* value, Cell* out, const MoldArgs& args, i32 budget, i32) {
  if (!args.only) {
    string::concatenate_literal(out, "make typeset! [");
    // 15 is the length of the literal just appended.
    budget -= 15;
  }
  bool any = false;
  for (u32 t = 1; t <= datatype::highest(); ++t) {
    if (budget < 0) break;
    if (!has_q(value, t)) continue;
    const datatype::TypeRecord& r = datatype::record(t);
    if (any) {
      string::append_char_to(out, ' ');
      --budget;
    }
    string::concatenate_literal(out, r.name);
    budget -= r.name_length + 1;
    any = true;
  }
  if (!args.only) {
    string::append_char_to(out, ']');
    --budget;
  }
  return budget;
}

i32 form(Cell* value, Cell* out, Cell* part, i32 budget) {
  // Only part is set, so only stays false and the formed text carries the same make typeset!
  // wrapper as mold.
  return mold(value, out, MoldArgs{.part = part}, budget, 0);
}

// Returns -2 when the other value is not a typeset! or the op is not listed. The first group of
// ops returns 0 when all three payload words match and 1 otherwise. Ops 7 and 8 order the sets by
// how many types each holds, so two different sets with equal counts compare as 0.
i32 compare(Cell* value1, Cell* value2, i32 op) {
  if (type_of(value2) != TYPE_TYPESET) return -2;
  switch (op) {
    case 0: case 1: case 2: case 9: case 12:
      return value1->data1 == value2->data1 && value1->data2 == value2->data2 &&
                     value1->data3 == value2->data3
                 ? 0
                 : 1;
    case 7: case 8: {
      const i32 a = count(value1);
      const i32 b = count(value2);
      return a < b ? -1 : (a > b ? 1 : 0);
    }
    default:
      return -2;
  }
}

Cell* complement(Cell* value) {
  Cell* made = stack::push(value);
  // Flips all 96 bits, including the bits of ids above the highest registered type.
  made->data1 = ~made->data1;
  made->data2 = ~made->data2;
  made->data3 = ~made->data3;
  return made;
}

Cell* find(Cell* series, Cell* value, const FindArgs&) {
  if (type_of(value) != TYPE_DATATYPE) invalid_arg(value);
  // A datatype!'s data1 is its type id, which is tested as a bit. Through has_q, any id of 96 or
  // more gives false.
  return has_q(series, value->data1) ? &constants::true_value : &constants::false_value;
}

// Each forwards to do_bitwise with an op its switch handles: 6 and, 5 or, 7 xor.
Cell* and_tilde() { return do_bitwise(6); }
Cell* or_tilde() { return do_bitwise(5); }
Cell* xor_tilde() { return do_bitwise(7); }

}  // namespace

Cell* clear(Cell* c) {
  c->data1 = c->data2 = c->data3 = 0;
  return c;
}

i32 count(const Cell* c) {
  i32 n = 0;
  // Counts set bits from id 1 up to datatype::highest, so bit 0 and bits above the highest id are
  // never counted.
  for (u32 t = 1; t <= datatype::highest(); ++t) n += has_q(c, t) ? 1 : 0;
  return n;
}

// Appends a new typeset! cell at the block's tail, holding the three payload words as given.
Cell* make_in(Cell* block, u32 w1, u32 w2, u32 w3) {
  Cell* c = block::alloc_tail(block);
  *c = Cell{TYPE_TYPESET, w1, w2, w3};
  return c;
}

Cell* make_default(Cell* block) {
  // Sets every bit, then clears bit 20h of byte 0, which by the layout in typeset.h is type id 2.
  Cell* c = make_in(block, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
  bytes(c)[0] &= static_cast<u8>(~0x20u);
  return c;
}

Cell* make_from_block(Cell* block, Cell* spec) {
  // Builds the set in a local cell and appends it only at the end, so an error from a bad item
  // leaves the target block unchanged.
  Cell made = empty_typeset();
  Cell* tail = block::tail_cell(spec);
  for (Cell* c = block::head_cell(spec); c < tail; ++c) {
    switch (type_of(c)) {
      case TYPE_DATATYPE: set(&made, c->data1); break;
      case TYPE_TYPESET: add(&made, c); break;
      case TYPE_BLOCK: break;
      case TYPE_WORD: add(&made, c); break;
      default: {
        const Cell v = *c;
        fire(ErrorCategory::script, script_error::invalid_type_spec, &v);
      }
    }
  }
  return make_in(block, made.data1, made.data2, made.data3);
}

void add(Cell* typeset, const Cell* value) {
  switch (type_of(value)) {
    case TYPE_DATATYPE:
      set(typeset, value->data1);
      break;
    case TYPE_TYPESET:
      typeset->data1 |= value->data1;
      typeset->data2 |= value->data2;
      typeset->data3 |= value->data3;
      break;
    case TYPE_WORD: {
      // a word adds the types its value names
      const Cell named = *context::get_address(value);
      // An unset word raises no-value rather than invalid-type-spec.
      if (type_of(&named) == TYPE_UNSET) {
        const Cell w = *value;
        fire(ErrorCategory::script, script_error::no_value, &w);
      }
      if (type_of(&named) == TYPE_DATATYPE || type_of(&named) == TYPE_TYPESET) {
        // The looked-up value goes through add again, where it is handled as a datatype! or a
        // typeset!.
        add(typeset, &named);
        break;
      }
      const Cell w = *value;
      fire(ErrorCategory::script, script_error::invalid_type_spec, &w);
    }
    default:
      invalid_arg(value);
  }
}

Cell* push(const Cell* c) { return stack::push(c); }

// Takes the first two stack arguments; a datatype! on the right becomes a one-bit typeset. Op 8
// returns the left argument itself. Other ops push a copy of the left and combine it word by word:
// 5 or 9 is or, 6 or 10 is and, 7 or 12 is xor, and any other op clears the right's bits.
Cell* do_bitwise(int op) {
  Cell* left = stack::arguments();
  Cell right = *(left + 1);
  if (type_of(&right) == TYPE_DATATYPE) {
    const u32 t = right.data1;
    right = empty_typeset();
    set(&right, t);
  } else if (type_of(&right) != TYPE_TYPESET) {
    invalid_arg(left + 1);
  }
  if (op == 8) return left;
  Cell* made = stack::push(left);
  u32* a = &made->data1;
  const u32* b = &right.data1;
  for (int i = 0; i < 3; ++i) {
    switch (op) {
      case 5: case 9: a[i] |= b[i]; break;
      case 6: case 10: a[i] &= b[i]; break;
      case 7: case 12: a[i] ^= b[i]; break;
      default: a[i] &= ~b[i]; break;  // 11: exclude
    }
  }
  return stack::set_last(made);
}

void init() {
  // Registers typeset! with no parent. make and to share one handler, and every slot not listed is
  // absent.
  datatype::register_(
      TYPE_TYPESET, 0, "typeset!",
      datatype::entries({{Slot::make, &make}, {Slot::to, &make}, {Slot::form, &form},
                         {Slot::mold, &mold}, {Slot::compare, &compare},
                         {Slot::and_tilde, &and_tilde}, {Slot::complement, &complement},
                         {Slot::or_tilde, &or_tilde}, {Slot::xor_tilde, &xor_tilde},
                         {Slot::find, &find}},
                        datatype::absent));
}

}  // namespace zel::typeset
