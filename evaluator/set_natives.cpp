// The set-operation natives union, intersect, unique, difference and exclude, and complement?.
// Blocks and hash!es go to the block set operations, strings to the string ones, bitsets to
// their bitwise engine, typesets are
// combined bit by bit here (a datatype! second set counting as the typeset of its one type), two
// dates give their difference as a time!; the other types raise
// `expect-arg`.
#include "datatypes/bitset.h"
#include "datatypes/date.h"
#include "datatypes/set_operations.h"
#include "datatypes/typeset.h"
#include "evaluator/value_natives.h"
#include "runtime/fire.h"
#include "runtime/memory.h"
#include "runtime/stack.h"
#include "runtime/symbols.h"

namespace zel::natives {

namespace {

using set_operations::Operation;

Cell named(const char* text) {
  i32 length = 0;
  while (text[length]) ++length;
  return Cell{TYPE_WORD, 0, static_cast<u32>(symbol_table::make(text, length)), kNoWordIndex};
}

[[noreturn]] void not_allowed(const Cell* value, const char* argument) {
  const Cell call = stack::get_call();
  const Cell type{TYPE_DATATYPE, type_of(value), 0, 0};
  const Cell arg = named(argument);
  fire(ErrorCategory::script, script_error::expect_arg, &call, &type, &arg);
}

bool block_set_q(u32 t) { return t == TYPE_BLOCK || t == TYPE_HASH; }

void check_operands(const Cell* set1, const Cell* set2) {
  const u32 t1 = type_of(set1);
  const u32 t2 = type_of(set2);
  if (block_set_q(t1) ? block_set_q(t2) : t1 == t2) return;
  const Cell a{TYPE_DATATYPE, t1, 0, 0};
  const Cell b{TYPE_DATATYPE, t2, 0, 0};
  fire(ErrorCategory::script, script_error::expect_val, &a, &b);
}

// Typesets as bit arrays: union or, intersect and, difference xor, exclude and-not.
void on_typesets(Cell* a, const Cell* b, i32 op) {
  u32* x = &a->data1;
  const u32* y = &b->data1;
  for (int k = 0; k < 3; ++k) {
    switch (op) {
      case Operation::UNION: x[k] |= y[k]; break;
      case Operation::INTERSECT: x[k] &= y[k]; break;
      case Operation::DIFFERENCE: x[k] ^= y[k]; break;
      default: x[k] &= ~y[k]; break;
    }
  }
}

// A datatype! second set stands for the typeset of its one type; it goes with a typeset! only.
void typeset_of_datatype(const Cell* set1, Cell* set2) {
  if (type_of(set2) != TYPE_DATATYPE) return;
  if (type_of(set1) != TYPE_TYPESET) not_allowed(set2, "set2");
  const u32 t = set2->data1;
  typeset::set(typeset::clear(set2), t);
  cell::set_type(set2, TYPE_TYPESET);
}

void set_operation(const i32* refinements, i32 op) {
  Cell* const args = stack::arguments();
  const bool case_ = refinements[0] != -1;
  Cell* skip = refinements[1] == -1 ? nullptr : &args[refinements[1]];
  if (op != Operation::UNIQUE) {
    typeset_of_datatype(&args[0], &args[1]);
    check_operands(&args[0], &args[1]);
  }
  switch (type_of(args)) {
    case TYPE_BLOCK: case TYPE_HASH: set_operations::do_block_set_op(case_, skip, op); break;
    case TYPE_STRING: set_operations::do_string_set_op(case_, skip, op); break;
    case TYPE_BITSET: bitset::do_bitwise(op); break;
    case TYPE_DATE:
      if (op != Operation::DIFFERENCE) not_allowed(args, "set1");
      date::difference(&args[0], &args[1]);
      break;
    case TYPE_TYPESET:
      if (op == Operation::UNIQUE) not_allowed(args, "set");
      on_typesets(&args[0], &args[1], op);
      break;
    default: not_allowed(args, op == Operation::UNIQUE ? "set" : "set1");
  }
  stack::keep();
}

}  // namespace

void union_star(bool, const i32* r) { set_operation(r, Operation::UNION); }
void intersect_star(bool, const i32* r) { set_operation(r, Operation::INTERSECT); }
void unique_star(bool, const i32* r) { set_operation(r, Operation::UNIQUE); }
void difference_star(bool, const i32* r) { set_operation(r, Operation::DIFFERENCE); }
void exclude_star(bool, const i32* r) { set_operation(r, Operation::EXCLUDE); }

void complement_q_star(bool, const i32*) {
  Cell* const args = stack::arguments();
  if (type_of(args) != TYPE_BITSET) not_allowed(args, "bits");
  const bool complemented = (memory::series_of(args->data2)->flags & 0x80000u) != 0;
  *args = Cell{TYPE_LOGIC, complemented ? 1u : 0u, 0, 0};
  stack::keep();
}

}  // namespace zel::natives
