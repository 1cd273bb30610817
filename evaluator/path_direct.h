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

// The index of the field a word element names in an object, found through the field cache; -1
// when the walk must run (another element or holder, a missing field).
[[gnu::always_inline]] inline i32 direct_index(const Cell* holder, const Cell* element) {
  if (type_of(holder) != TYPE_OBJECT || type_of(element) != TYPE_WORD) return -1;
  return field_cache::find(holder->data1, static_cast<i32>(element->data2));
}

// Field i of an object (its context's values live in the heap).
inline Cell* field_at(const Cell* object, i32 i) {
  return context_values(context_cell(object->data1)) + i;
}

// A key type a map looks up by symbol alone: word!, set-word!, lit-word!, get-word!.
inline bool word_key_type_q(u32 t) { return t >= TYPE_WORD && t <= TYPE_GET_WORD; }

// The value cell of the live entry a word key names in a map (the element itself, or the word a
// get-word element holds), compared in any letter case as a plain path compares, or null when
// the walk must run (another key, an absent or removed key, a table to rehash first). Out of
// line (path_eval.cpp): the planned ops inline what calls it.
Cell* map_entry(const Cell* map, const Cell* element);

// The integer field a word element names in an object, or the integer entry a word key names in
// a map; null otherwise (another holder or element, a missing field or key, another type).
// `index` receives the object field's index, or -1 for a map's entry: what store_found needs to
// store over the same cell.
[[gnu::always_inline]] inline Cell* integer_field(const Cell* holder, const Cell* element,
                                                  i32* index) {
  *index = -1;
  if (type_of(holder) == TYPE_MAP) {
    Cell* entry = map_entry(holder, element);
    return entry != nullptr && type_of(entry) == TYPE_INTEGER ? entry : nullptr;
  }
  const i32 i = direct_index(holder, element);
  if (i < 0) return nullptr;
  Cell* field = field_at(holder, i);
  if (type_of(field) != TYPE_INTEGER) return nullptr;
  *index = i;
  return field;
}
inline const Cell* integer_field(const Cell* holder, const Cell* element) {
  i32 index = -1;
  return integer_field(holder, element, &index);
}

// True when a store into a field of the object `holder` tells no one, so it may be done without
// the walk: the holder cell's handler table and its context's owner copy (cell 1) are empty.
inline bool quiet_object_q(const Cell* holder) {
  const Cell* context = context_cell(holder->data1);
  return holder->data3 == 0 && context::kind_of(context) == context::OBJECT &&
         context[1].data3 == 0;
}

// Marks field i of an object assigned, as every store into an object field does.
inline void mark_assigned(const Cell* object, i32 i) {
  field_cache::word_at(object->data1, i)->header |= context::kAssigned;
}

// Stores the value over `field`, the cell a word element selects in `holder` (found with its
// `index` by integer_field, nothing allocated since), as the walk's last step does: over a map's
// live entry (index -1), or into a field of a quiet object, the field marked assigned like every
// object store. False, having changed nothing, otherwise.
[[gnu::always_inline]] inline bool store_found(const Cell* holder, i32 index, Cell* field,
                                               const Cell& value) {
  if (index >= 0) {
    if (!quiet_object_q(holder)) return false;
    mark_assigned(holder, index);
  }
  *field = value;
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
    const i32 index = direct_index(holder, cell_at(path, i));
    holder = index < 0 ? nullptr : field_at(holder, index);
  }
  return holder;
}

// Stores the value into the field a word element names in `holder`, as the walk's last step
// does, when that is a quiet object (the field marked assigned), or over the value of the live
// entry a word key names in a map. False, having changed nothing, otherwise.
[[gnu::always_inline]] inline bool store_field(const Cell* holder, const Cell* element,
                                               const Cell& value) {
  if (type_of(holder) == TYPE_MAP) {
    Cell* entry = map_entry(holder, element);
    if (entry == nullptr) return false;
    *entry = value;
    return true;
  }
  const i32 i = direct_index(holder, element);
  if (i < 0 || !quiet_object_q(holder)) return false;
  mark_assigned(holder, i);
  *field_at(holder, i) = value;
  return true;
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

}  // namespace zel::interpreter
