// The comparison natives (one comparison operator each), same? with its identity rules, not
// and type?.
#include "datatypes/action_entries.h"
#include "datatypes/logic.h"
#include "datatypes/money.h"
#include "datatypes/registry.h"
#include "datatypes/tuple.h"
#include "datatypes/word.h"
#include "evaluator/value_natives.h"
#include "runtime/stack.h"

namespace zel::natives {

namespace {

// The whole cell is replaced: data1 holds the flag and the other payload words are zeroed.
void set_logic(Cell* cell, bool v) { *cell = Cell{TYPE_LOGIC, v ? 1u : 0u, 0, 0}; }

// These types are compared on their first two payload words, which for a block are its index and
// its series, as code_access.h reads them.
bool series_identity_q(u32 t) {
  switch (t) {
    case TYPE_PATH: case TYPE_LIT_PATH: case TYPE_SET_PATH: case TYPE_GET_PATH:
    case TYPE_BLOCK: case TYPE_PAREN: case TYPE_HASH: case TYPE_STRING: case TYPE_FILE:
    case TYPE_URL: case TYPE_TAG: case TYPE_EMAIL: case TYPE_REF: case TYPE_BINARY:
    case TYPE_VECTOR: case TYPE_IMAGE:
      return true;
    default:
      return false;
  }
}

// The word naming the type (made from the record's name while the records have no words yet).
Cell type_name_word(u32 t) {
  const datatype::TypeRecord& r = datatype::record(t);
  // A type word of 0 means the record has no word yet, so one is loaded from its name.
  if (type_of(&r.name_word) != 0) return r.name_word;
  return word::load(r.name);
}

// The identity test of same?: the payload words that make a value what it is, by type.
bool same_values_q(Cell* a, Cell* b) {
  const u32 t = type_of(a);
  if (t != type_of(b)) return false;
  if (series_identity_q(t)) return a->data1 == b->data1 && a->data2 == b->data2;
  switch (t) {
    // Each case compares only the payload words its type uses, so stale words in the rest of the
    // cell do not affect the answer.
    case TYPE_DATATYPE: case TYPE_LOGIC: case TYPE_OBJECT: return a->data1 == b->data1;
    case TYPE_CHAR: case TYPE_INTEGER: case TYPE_BITSET: return a->data2 == b->data2;
    case TYPE_FLOAT: case TYPE_PERCENT: case TYPE_PAIR: case TYPE_TIME:
      return a->data2 == b->data2 && a->data3 == b->data3;
    case TYPE_TUPLE:
      // The lengths are compared first, so tuples of different lengths are never same?, whatever
      // tuple::compare answers.
      return tuple::length_of(a) == tuple::length_of(b) && tuple::compare(a, b, 0) == 0;
    // None! and unset! carry no payload, so any two values of either type are the same.
    case TYPE_NONE: case TYPE_UNSET: return true;
    case TYPE_MONEY: return money::compare(a, b, 9) == 0;
    case TYPE_ACTION: case TYPE_NATIVE: case TYPE_POINT2D:
      return a->data1 == b->data1 && a->data2 == b->data2;
    case TYPE_OP: return a->data2 == b->data2 && a->data3 == b->data3;
    // Any other type must match on all three payload words.
    default: return a->data1 == b->data1 && a->data2 == b->data2 && a->data3 == b->data3;
  }
}

}  // namespace

// Each comparison native only passes its operator to the shared compare action.
void equal_q_star(bool, const i32*) { actions::compare_star(actions::EQUAL); }
void not_equal_q_star(bool, const i32*) { actions::compare_star(actions::NOT_EQUAL); }
void strict_equal_q_star(bool, const i32*) { actions::compare_star(actions::STRICT_EQUAL); }
void lesser_q_star(bool, const i32*) { actions::compare_star(actions::LESSER); }
void greater_q_star(bool, const i32*) { actions::compare_star(actions::GREATER); }
void lesser_or_equal_q_star(bool, const i32*) { actions::compare_star(actions::LESSER_EQUAL); }
void greater_or_equal_q_star(bool, const i32*) {
  actions::compare_star(actions::GREATER_EQUAL);
}

void same_q_star(bool, const i32*) {
  Cell* const args = stack::arguments();
  // The answer replaces the first argument in arguments[0], where a call's result is read.
  set_logic(args, same_values_q(&args[0], &args[1]));
  stack::keep();
}

void not_star(bool, const i32*) {
  Cell* const args = stack::arguments();
  // The answer is true only for a value that logic::false_value_q counts as false.
  set_logic(args, logic::false_value_q(args));
  stack::keep();
}

void type_q_star(bool, const i32* refinements) {
  Cell* const args = stack::arguments();
  const u32 t = type_of(args);
  // A refinement entry of -1 means it was not used; when it was, the answer is the word naming the
  // type instead of a datatype! value.
  if (refinements[0] != -1) *args = type_name_word(t);
  else *args = Cell{TYPE_DATATYPE, t, 0, 0};
  stack::keep();
}

}  // namespace zel::natives
