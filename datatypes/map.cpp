// map! storage: making a map over a pairs block, key normalisation, lookup, setting and
// reviving pairs, extend and the foreach step.
#include "datatypes/map.h"

#include "datatypes/block.h"
#include "datatypes/constants.h"
#include "datatypes/registry.h"
#include "datatypes/series.h"
#include "runtime/fire.h"
#include "runtime/hashtable.h"
#include "runtime/memory.h"
#include "runtime/roots.h"
#include "runtime/stack.h"

namespace zel::map {

namespace {

bool word_q(u32 t) { return t >= TYPE_WORD && t <= TYPE_GET_WORD; }

bool series_key_q(u32 t) {
  return t == TYPE_STRING || t == TYPE_FILE || t == TYPE_URL || t == TYPE_BINARY || t == TYPE_TAG ||
         t == TYPE_EMAIL || t == TYPE_REF;
}

// The table's own normalisation runs on a raw cell of the pairs block, where nothing may
// allocate: series keys were copied before the table saw them.
void normalise_in_table(Cell* key) {
  if (word_q(type_of(key))) cell::set_type(key, TYPE_SET_WORD);
}

[[noreturn]] void invalid_arg(const Cell* value) {
  const Cell v = *value;
  fire(ErrorCategory::script, script_error::invalid_arg, &v);
}

void check_even(const Cell* block) {
  Cell b = *block;
  if (block::length_from_head(&b) % 2 != 0) invalid_arg(block);
}

}  // namespace

bool valid_key_type_q(u32 t) {
  switch (t) {
    case TYPE_WORD:
    case TYPE_SET_WORD:
    case TYPE_LIT_WORD:
    case TYPE_GET_WORD:
    case TYPE_STRING:
    case TYPE_FILE:
    case TYPE_URL:
    case TYPE_BINARY:
    case TYPE_TAG:
    case TYPE_EMAIL:
    case TYPE_REF:
    case TYPE_CHAR:
    case TYPE_INTEGER:
    case TYPE_FLOAT:
    case TYPE_REFINEMENT:
    case TYPE_ISSUE:
    case TYPE_PAIR:
    case TYPE_PERCENT:
    case TYPE_TUPLE:
    case TYPE_TIME:
    case TYPE_DATE:
    case TYPE_MONEY:
    case TYPE_POINT2D:
    case TYPE_POINT3D:
      return true;
    default:
      return false;
  }
}

void normalise_key(Cell* key, const Cell* path) {
  const u32 t = type_of(key);
  if (!valid_key_type_q(t)) {
    const Cell p = path ? *path : Cell{TYPE_NONE, 0, 0, 0};
    const Cell type_value = datatype::value(t);
    fire(ErrorCategory::script, script_error::invalid_path, &p, &type_value);
  }
  if (word_q(t)) {
    cell::set_type(key, TYPE_SET_WORD);
  } else if (series_key_q(t)) {
    Cell* copied = series::copy(key, stack::alloc_slot(), nullptr, false, nullptr);
    const u32 flags = key->header & ~kTypeMask;
    *key = *copied;
    key->header = (key->header & kTypeMask) | flags;
    stack::pop(1);
  }
}

bool normalise_plain_key_slow(Cell* key) {
  const u32 t = type_of(key);
  return valid_key_type_q(t) && !series_key_q(t);
}

Cell* make_at(Cell* cell, Cell* pairs, i32 size) {
  Cell block = pairs ? *pairs : Cell{TYPE_NONE, 0, 0, 0};
  const CellRoot keep(block);
  if (pairs == nullptr) {
    // Room for the key and the value of each pair: a count past the cell limit cannot be had.
    const i64 cells = size < 1 ? 2 : 2 * static_cast<i64>(size);
    if (cells > INT32_MAX) fire(ErrorCategory::internal, internal_error::no_memory);
    block::make_at(&block, static_cast<i32>(cells));
  }
  const addr_t table = low_hashtable::init_map(size < 1 ? 1 : size, &block);
  *cell = Cell{TYPE_MAP, 0, block.data2, table};
  return cell;
}

Cell* push(const Cell* map) { return stack::push(map); }

i32 size(const Cell* map) { return low_hashtable::record(map->data3)->size; }

namespace {

// The stored key cell equal to `key` under `op` (live or removed), or null: a word key under the
// equal or strict comparison by its symbol alone, unless the table must be rehashed first; any
// other through the table's general lookup.
Cell* stored_key(Cell* map, Cell* key, i32 op) {
  const u32 t = type_of(key);
  if (t >= TYPE_WORD && t <= TYPE_GET_WORD &&
      (op == compare_op::equal || op == compare_op::strict_equal)) {
    Cell* stored = nullptr;
    const bool strict = op == compare_op::strict_equal;
    if (low_hashtable::get_word_key(map->data3, static_cast<i32>(key->data2), strict, &stored)) {
      return stored;
    }
  }
  return low_hashtable::get(map->data3, key, 0, 1, op, false, false);
}

}  // namespace

Cell* find_key(Cell* map, Cell* key, i32 op) {
  Cell* stored = stored_key(map, key, op);
  if (stored == nullptr || (stored + 1)->header == 0) return nullptr;
  return stored;
}

Cell* find_value(Cell* map, Cell* key, i32 op) {
  Cell* stored = find_key(map, key, op);
  return stored ? stored + 1 : nullptr;
}

namespace {

// Sets a removed pair's key again, the pair coming back at its old place. A removed key is out
// of the map, so the key reads as given, as a new key would: the removed key spelt so is the one
// revived when there is one (no two keys of one spelling stand in the table), else the first
// one found takes the new spelling. Keys equal in any case hash alike, so its bucket stays.
Cell* revive(Cell* map, Cell* stored, Cell* key, Cell* value, bool case_, const Cell* path) {
  const i32 at = static_cast<i32>(stored - pairs_at(map, 0));  // the lookup below may rehash
  Cell* same = case_ ? stored : stored_key(map, key, compare_op::strict_equal);
  if (same != nullptr) {
    copy_cell(value, same + 1);
  } else {
    Cell k = *key;
    Cell v = *value;
    const CellRoot keep_key(k);
    const CellRoot keep_value(v);
    cell::clear_new_line(&k);
    normalise_key(&k, path);  // may copy a series key: the pairs are found again after
    *pairs_at(map, at) = k;
    copy_cell(&v, pairs_at(map, at + 1));
  }
  low_hashtable::record(map->data3)->size++;
  return value;
}

}  // namespace

Cell* set_value(Cell* map, Cell* key, Cell* value, bool case_, const Cell* path) {
  const i32 op = case_ ? compare_op::strict_equal : compare_op::equal;
  Cell* stored = stored_key(map, key, op);
  if (stored != nullptr) {
    if ((stored + 1)->header == 0) return revive(map, stored, key, value, case_, path);
    copy_cell(value, stored + 1);
    return value;
  }
  Cell k = *key;
  Cell v = *value;
  const CellRoot keep_key(k);
  const CellRoot keep_value(v);
  cell::clear_new_line(&k);
  normalise_key(&k, path);
  // Each append may move the pairs block's node: the map cell (rooted by the caller) holds the
  // current one.
  Cell pairs{TYPE_BLOCK, 0, map->data2, 0};
  *block::alloc_tail(&pairs) = k;
  pairs.data2 = map->data2;
  block::alloc_tail(&pairs)->header = TYPE_UNSET;
  const i32 at = pair_cells(map) - 2;
  low_hashtable::put(map->data3, pairs_at(map, at));
  copy_cell(&v, pairs_at(map, at + 1));
  return value;
}

Cell* extend(Cell* map, Cell* block, bool case_) {
  check_even(block);
  Cell source = *block;
  const CellRoot keep(source);
  const i32 head = static_cast<i32>(block::head_cell(&source) - block::abs_cell_at(&source, 0));
  const i32 n = block::length_from_head(&source);
  for (i32 i = 0; i < n; i += 2) {
    Cell key = *block::abs_cell_at(&source, head + i);
    Cell value = *block::abs_cell_at(&source, head + i + 1);
    Cell* k = stack::push(&key);
    Cell* v = stack::push(&value);
    set_value(map, k, v, case_, nullptr);
    stack::pop(2);
  }
  return map;
}

void refuse_foreach_words(const Cell* words, i32 count) {
  if (count != 2) invalid_arg(words);
  const Cell* first = block::abs_cell_at(words, static_cast<i32>(words->data1));
  invalid_arg(word_q(type_of(&first[0])) ? &first[1] : &first[0]);
}

void install_key_normaliser() { low_hashtable::set_normalise_key(&normalise_in_table); }

}  // namespace zel::map
