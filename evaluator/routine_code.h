// What the interpreter needs to call a routine! value: the native code at the index the value
// keeps, and which routines are datatype predicates. The evaluator declares them; the boot
// library's routines, above the evaluator, define them (boot/routines/routine_registry.cpp,
// type_predicates.cpp), bound when the layers are linked.
#pragma once
#include "runtime/arena.h"

namespace zel::routines {

using Code = void (*)();

// The code at a 1-based index (the index a routine! value keeps).
Code code(i32 index);

// Where the datatype predicates lie in the registry: the index of the first (0 until found)
// and the datatype of each from there on.
struct PredicateIndexes {
  i32 first = 0;
  u32 count = 0;
  const u8* types = nullptr;
};
extern PredicateIndexes predicate_indexes;
void find_predicate_indexes();

// The datatype whose values the routine at a 1-based index answers true for when it is a
// datatype predicate (`integer?` ...), which only compares the type of its argument and can
// neither raise nor allocate; -1 for any other routine. Found without a search.
inline i32 predicate_datatype_at(i32 index) {
  if (predicate_indexes.first == 0) [[unlikely]]
    find_predicate_indexes();
  const auto i = static_cast<u32>(index - predicate_indexes.first);
  return i < predicate_indexes.count ? predicate_indexes.types[i] : -1;
}

}  // namespace zel::routines
