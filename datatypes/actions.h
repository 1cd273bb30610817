// Actions: the table of the 62 stack entries that `action!` values call, the lookup of a
// datatype function for an action through the dispatch table, and the generic comparison.
//
// Lookups are typed: `lookup<&ActionRow::mold>(type)` answers the `mold` function of the type,
// with its own signature; a type without the function raises script `expect-arg` (the call's
// name, the `datatype!` of the type) and nothing is called.
#pragma once
#include "datatypes/registry.h"
#include "runtime/stack.h"

namespace zel::actions {

// Comparison operators.
enum CompareOp : i32 {
  EQUAL = 0, NOT_EQUAL, STRICT_EQUAL, LESSER, LESSER_EQUAL, GREATER, GREATER_EQUAL, SORT,
  CASE_SORT, SAME, LITERAL_CASE, LITERAL, FIND
};

[[noreturn]] void no_action(u32 type);

template <auto Member>
auto lookup(u32 type) {
  auto fn = datatype::row(type).*Member;
  if (fn == nullptr) no_action(type);
  return fn;
}
// The type that make and to dispatch on: the one a datatype! stands for, else the value's.
inline u32 make_type(const Cell* value) {
  return type_of(value) == TYPE_DATATYPE ? value->data1 : type_of(value);
}

// The eval-path function of the parent's type; a type without one raises `bad-path-type2`
// (no path) or `bad-path-type` (naming the path cut after the element).
action_fn::EvalPath get_action_ptr_path(Cell* parent, Cell* path, Cell* element, i32 index);

bool compare(Cell* value1, Cell* value2, i32 op);
i32 compare_value(Cell* value1, Cell* value2, i32 op);
i32 get_index_argument();

// The stack entries' signatures: one integer per refinement (-1 absent, else the index of its
// first argument cell from the arguments base).
using E0 = Cell* (*)();
using E1 = Cell* (*)(i32);
using E2 = Cell* (*)(i32, i32);
using E3 = Cell* (*)(i32, i32, i32);
using E4 = Cell* (*)(i32, i32, i32, i32);
using E5 = Cell* (*)(i32, i32, i32, i32, i32);
using E6 = Cell* (*)(i32, i32, i32, i32, i32, i32);
using E7 = Cell* (*)(i32, i32, i32, i32, i32, i32, i32);
using E8 = Cell* (*)(i32, i32, i32, i32, i32, i32, i32, i32);
using E9 = Cell* (*)(i32, i32, i32, i32, i32, i32, i32, i32, i32);
using E11 = Cell* (*)(i32, i32, i32, i32, i32, i32, i32, i32, i32, i32, i32);
using CompareEntry = bool (*)(Cell*, Cell*, i32);

#define ZEL_ACTION_ENTRIES(X)                                                               \
  X(make, E0) X(random, E3) X(reflect, E0) X(to, E0) X(form, E1) X(mold, E4)               \
  X(eval_path, E1) X(empty, E0) X(compare, CompareEntry) X(absolute, E0) X(add, E0)  \
  X(divide, E0) X(multiply, E0) X(negate, E0) X(power, E0) X(remainder, E0) X(round, E7)   \
  X(subtract, E0) X(even_q, E0) X(odd_q, E0) X(and_tilde, E0) X(complement, E0)            \
  X(or_tilde, E0) X(xor_tilde, E0) X(append, E3) X(at, E0) X(back, E0) X(change, E3)       \
  X(clear, E0) X(copy, E3) X(find, E11) X(head, E0) X(head_q, E0) X(index_q, E0)           \
  X(insert, E3) X(length_q, E0) X(move, E1) X(next, E0) X(pick, E0) X(poke, E0)            \
  X(put, E1) X(remove, E2) X(reverse, E2) X(select, E9) X(sort, E7) X(skip, E0)            \
  X(swap, E0) X(tail, E0) X(tail_q, E0) X(take, E3) X(trim, E6) X(create, E0) X(close, E0) \
  X(delete_, E0) X(modify, E1) X(open, E5) X(open_q, E0) X(query, E0) X(read, E6)          \
  X(rename, E0) X(update, E0) X(write, E8)

struct Table {
#define ZEL_TABLE_MEMBER(name, type) type name = nullptr;
  ZEL_ACTION_ENTRIES(ZEL_TABLE_MEMBER)
#undef ZEL_TABLE_MEMBER
};

extern Table table;

// Fills the table with the stack entries (id 8 empty, id 9 `compare`).
void init();

}  // namespace zel::actions
