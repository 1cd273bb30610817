// How the interpreter reads and writes the value of a bound word. Reading is one indexed access
// on the hot path (the word's context node, its index, the context's values); every other case
// goes to the context operations, which raise the errors of unbound words and of functions that
// are not running.
#pragma once
#include "datatypes/context.h"
#include "runtime/memory.h"
#include "runtime/stack.h"

namespace zel::interpreter {

inline Cell* context_cell(u32 node) { return arena::as<Cell>(memory::series_of(node)->offset); }

// A cell address made from a stack slot or an arena address is never null: saying so lets a
// caller's null test of a look-up's answer fold into the look-up's own tests.
[[gnu::always_inline]] inline Cell* known_cell(Cell* c) {
  if (c == nullptr) __builtin_unreachable();
  return c;
}

// The value cell `index` of a context when it has one, else null: a stack context's payload 2
// is the 1-based value-stack slot of its value 0 (0 while its function is not running); a heap
// context's is its values node, which it has from its making on (in range of those values). A
// temporary address. The heap context comes first: the words the fast paths look up are mostly
// global (functions, operators), their locals go by position.
[[gnu::always_inline]] inline Cell* value_in(const Cell* context, i32 index) {
  if (!(context->header & context::kOnStack)) [[likely]] {
    ZEL_ASSERT(context->data2 != 0);
    const SeriesBuffer* values = memory::series_of(context->data2);
    const addr_t v = values->offset + static_cast<u32>(index) * sizeof(Cell);
    return v < values->tail ? known_cell(arena::as<Cell>(v)) : nullptr;
  }
  if (context->data2 == 0) return nullptr;
  return known_cell(stack::record.bottom + (context->data2 - 1) + index);
}

// The context cell of a bound word that has its index, else null. Tested one field at a time: a
// word mostly passes both tests, and each is then one load and one branch.
[[gnu::always_inline]] inline const Cell* indexed_context(const Cell* word) {
  if (word->data1 == 0) [[unlikely]] {
    return nullptr;
  }
  if (static_cast<i32>(word->data3) < 0) [[unlikely]] {
    return nullptr;
  }
  return known_cell(context_cell(word->data1));
}

// The address of the word's value cell (a temporary: refetch after allocating).
inline Cell* word_value(const Cell* word) {
  if (const Cell* context = indexed_context(word)) {
    if (Cell* v = value_in(context, static_cast<i32>(word->data3))) return v;
  }
  return context::get_address(word);
}

// The word's value cell when one indexed access reaches it (a bound word of a context that has
// values, its index in range), else null; never raises. A temporary address.
inline const Cell* direct_value(const Cell* word) {
  const Cell* context = indexed_context(word);
  return context == nullptr ? nullptr : value_in(context, static_cast<i32>(word->data3));
}

// What a word delivers without a call: its value unless that is a function, an op or unset!
// (those take the full evaluation, which calls them or raises), or null; a value the direct
// lookup does not reach is left to the full evaluation too.
// plain_of is the same test on a value cell the direct lookup already reached.
[[gnu::always_inline]] inline const Cell* plain_of(const Cell* v) {
  switch (type_of(v)) {
    case TYPE_UNSET:
    case TYPE_FUNCTION:
    case TYPE_ROUTINE:
    case TYPE_NATIVE:
    case TYPE_ACTION:
    case TYPE_OP: return nullptr;
    default: return v;
  }
}
[[gnu::always_inline]] inline const Cell* plain_value(const Cell* word) {
  const Cell* v = direct_value(word);
  return v == nullptr ? nullptr : plain_of(v);
}

// True when the word is bound in a context that currently has values.
inline bool has_values_q(const Cell* word) {
  return word->data1 != 0 && static_cast<i32>(word->data3) >= 0 &&
         context_cell(word->data1)->data2 != 0;
}

// The value of a word bound in a context that has values (has_values_q), else null: the direct
// lookup, or the full one for what it does not reach.
[[gnu::cold, gnu::noinline]] inline const Cell* value_if_bound_slow(const Cell* word) {
  return has_values_q(word) ? word_value(word) : nullptr;
}
[[gnu::always_inline]] inline const Cell* value_if_bound(const Cell* word) {
  const Cell* v = direct_value(word);
  return v != nullptr ? v : value_if_bound_slow(word);
}

// Stores a copy of the value into the word's value cell when that needs no context operation: a
// bound word of a running function's context or of a plain context (no object, so no handlers
// and no assignment marks). False, having changed nothing, otherwise.
[[gnu::always_inline]] inline bool assign_direct(const Cell* word, const Cell* value) {
  const Cell* context = indexed_context(word);
  if (context == nullptr) return false;
  const i32 index = static_cast<i32>(word->data3);
  if (context->header & context::kOnStack) {
    if (context->data2 == 0) return false;
    stack::record.bottom[context->data2 - 1 + index] = *value;
    return true;
  }
  if (context::kind_of(context) == context::OBJECT) return false;
  const SeriesBuffer* values = memory::series_of(context->data2);
  const addr_t slot = values->offset + static_cast<u32>(index) * sizeof(Cell);
  if (slot >= values->tail) return false;
  *arena::as<Cell>(slot) = *value;
  return true;
}

// Assigns a copy of the value to the word in its own context (change handlers included): stored
// directly when assign_direct can, every other case through the context operation.
inline void assign(Cell* word, const Cell* value) {
  if (!assign_direct(word, value)) context::set(word, value);
}

}  // namespace zel::interpreter
