// Path access without the walk: a path of words over objects (`point/x`, `box/size/x`) read or
// stored through the field cache, and the entry of a map named by a word key (`counts/red`,
// `counts/:colour`), for the path evaluation's direct paths and for planned reads and set-paths
// whose value is already known. Each function does what the walk would, or nothing
// (answering null or false) when the walk must run; none raises or allocates. Addresses
// answered are temporaries.
#pragma once
#include "datatypes/context.h"
#include "datatypes/field_cache.h"
#include "datatypes/map.h"
#include "evaluator/code_access.h"
#include "evaluator/word_access.h"

namespace zel::interpreter {

// The field a word element names in an object, found through the field cache; index -1 when the
// walk must run (another element or holder, a missing field, a context on the stack).
[[gnu::always_inline]] inline field_cache::Field direct_field(const Cell* holder,
                                                              const Cell* element) {
  if (type_of(holder) != TYPE_OBJECT || type_of(element) != TYPE_WORD) return {};
  return field_cache::field(holder->data1, static_cast<i32>(element->data2));
}

// A key type a map looks up by symbol alone: word!, set-word!, lit-word!, get-word!.
inline bool word_key_type_q(u32 t) { return t >= TYPE_WORD && t <= TYPE_GET_WORD; }

// The value cell of the live entry a word key names in a map (the element itself, or the word a
// get-word element holds), compared in any letter case as a plain path compares, or null when
// the walk must run (another key, an absent or removed key, a table to rehash first). Out of
// line (path_eval.cpp): the planned ops inline what calls it.
Cell* map_entry(const Cell* map, const Cell* element);

// The value cell a word element selects in `holder`: the live entry a word key names in a map
// (`found` then has index -1), or the field a word names in an object (`found` that field, what
// store_found needs to store over it); null when the walk must run.
[[gnu::always_inline]] inline Cell* element_cell(const Cell* holder, const Cell* element,
                                                 field_cache::Field* found) {
  if (type_of(holder) == TYPE_MAP) {
    *found = field_cache::Field{};
    return map_entry(holder, element);
  }
  *found = direct_field(holder, element);
  return found->index < 0 ? nullptr : found->value();
}

// The integer field a word element names in an object, or the integer entry a word key names in
// a map; null otherwise (another holder or element, a missing field or key, another type).
// `found` receives the object's field (index -1 for a map's entry): what store_found needs to
// store over the same cell.
[[gnu::always_inline]] inline Cell* integer_field(const Cell* holder, const Cell* element,
                                                  field_cache::Field* found) {
  *found = field_cache::Field{};
  if (type_of(holder) == TYPE_MAP) {
    Cell* entry = map_entry(holder, element);
    return entry != nullptr && type_of(entry) == TYPE_INTEGER ? entry : nullptr;
  }
  const field_cache::Field f = direct_field(holder, element);
  if (f.index < 0) return nullptr;
  Cell* value = f.value();
  if (type_of(value) != TYPE_INTEGER) return nullptr;
  *found = f;
  return value;
}
inline const Cell* integer_field(const Cell* holder, const Cell* element) {
  field_cache::Field found;
  return integer_field(holder, element, &found);
}

// True when a store into a field of the object `holder` tells no one, so it may be done without
// the walk: the holder cell's handler table and its context's owner copy (cell 1) are empty.
inline bool quiet_object_q(const Cell* holder) {
  const Cell* context = context_cell(holder->data1);
  return holder->data3 == 0 && context::kind_of(context) == context::OBJECT &&
         context[1].data3 == 0;
}

// Stores the value over `value_cell`, the cell a word element selects in `holder` (found with
// its `field` by element_cell or integer_field, nothing allocated since), as the walk's last step
// does: over a map's live entry (index -1), or into a field of a quiet object, the field's word
// marked assigned like every object store. False, having changed nothing, otherwise.
[[gnu::always_inline]] inline bool store_found(const Cell* holder, const field_cache::Field& field,
                                               Cell* value_cell, const Cell& value) {
  if (field.index >= 0) {
    if (!quiet_object_q(holder)) return false;
    field.word()->header |= context::kAssigned;
  }
  *value_cell = value;
  return true;
}

// What a path of words selects before its last element: the head word's value, then the object
// field each word names (`point/x`: point's value; `box/size/x`: box's size field). Null when
// the walk must run: another shape, a value the direct lookup does not reach, a non-object on the
// way.
[[gnu::always_inline]] inline const Cell* direct_holder(const Cell* path, i32 head, i32 tail) {
  const Cell* word = cell_at(path, head);
  if (type_of(word) != TYPE_WORD) return nullptr;
  const Cell* holder = direct_value(word);
  for (i32 i = head + 1; holder != nullptr && i < tail - 1; ++i) {
    const field_cache::Field f = direct_field(holder, cell_at(path, i));
    holder = f.index < 0 ? nullptr : f.value();
  }
  return holder;
}

// Stores the value into the field a word element names in `holder`, as the walk's last step
// does, when that is a quiet object (the field marked assigned), or over the value of the live
// entry a word key names in a map. False, having changed nothing, otherwise.
[[gnu::always_inline]] inline bool store_field(const Cell* holder, const Cell* element,
                                               const Cell& value) {
  field_cache::Field found;
  Cell* const cell = element_cell(holder, element, &found);
  return cell != nullptr && store_found(holder, found, cell, value);
}

// True for the set-paths store_path_direct may take: words, the last one possibly a get-word (a
// map's key).
inline bool direct_set_path_q(const Cell* path) {
  const i32 head = static_cast<i32>(path->data1);
  const i32 tail = tail_index(path);
  if (tail - head < 2) return false;
  for (i32 i = head; i < tail; ++i) {
    const u32 t = type_of(cell_at(path, i));
    if (t != TYPE_WORD && (t != TYPE_GET_WORD || i != tail - 1)) return false;
  }
  return true;
}

// Stores the value through a set-path of words over objects when the walk would store it into
// a field of an object without change handler or over a map's live entry; false, having changed
// nothing, when the walk must run (another shape or holder, a missing field or key, a handler to
// tell).
[[gnu::always_inline]] inline bool store_path_direct(const Cell* path, const Cell& value) {
  const i32 head = static_cast<i32>(path->data1);
  const i32 tail = tail_index(path);
  if (tail - head < 2) return false;
  const Cell* holder = direct_holder(path, head, tail);
  return holder != nullptr && store_field(holder, cell_at(path, tail - 1), value);
}

// store_path_direct out of line, for the fast paths that take it seldom (a set-path's store
// where no read of the same field came first): their hot code stays small.
[[gnu::noinline]] inline bool store_path_apart(const Cell* path, const Cell& value) {
  return store_path_direct(path, value);
}

}  // namespace zel::interpreter
