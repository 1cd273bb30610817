// map!: the insertion-ordered associative array. The cell's payload 1 is the head index in
// cells (0, moved only by the foreach step on its own copy), 2 the node of the pairs block
// (key 1, value 1, key 2, value 2 ... in the order keys were first added), 3 the node of a
// kind-1 hashtable over the key cells.
//
// Invariants:
// - Keys are normalised when they enter: any word becomes a set-word; a series key is a copy
//   taken from its head, so later changes of the source do not reach it; keys of other types
//   than the accepted ones are refused.
// - A removed pair stays in the block with its value cell's header 0; its key stays in the
//   table, so setting the key again revives the pair at its old place, with the key as then
//   given. The entry count is the table's live count, not the block's length.
// - make (and a literal) keeps keys apart but for letter case, as put/case does: only keys equal
//   to the letter merge, so a map and the text it molds to make the same map.
#pragma once
#include "datatypes/action_types.h"
#include "runtime/cell.h"
#include "runtime/hashtable.h"
#include "runtime/hashtable_small_map.h"
#include "runtime/memory.h"

namespace zel::map {

Cell* make_at(Cell* cell, Cell* pairs, i32 size);
// Cell i of the pairs block (counted from the block's start, not the map's head), and the
// block's length in cells, removed pairs included. The pointer is raw: use it before anything
// allocates.
inline Cell* pairs_at(const Cell* map, i32 i) {
  return arena::as<Cell>(memory::series_of(map->data2)->offset) + i;
}
inline i32 pair_cells(const Cell* map) {
  const SeriesBuffer* s = memory::series_of(map->data2);
  return static_cast<i32>((s->tail - s->offset) / sizeof(Cell));
}
Cell* push(const Cell* map);
i32 size(const Cell* map);
bool valid_key_type_q(u32 type);
// Normalises a key in place (copying a series key); raises `invalid-path` for a refused type.
void normalise_key(Cell* key, const Cell* path);
// Normalises in place a key that needs no copy (a word, or an accepted type kept as it is) and
// answers true; false, having changed nothing, for a key normalise_key must take (a series key,
// a refused type). Never allocates.
bool normalise_plain_key_slow(Cell* key);
inline bool normalise_plain_key(Cell* key) {
  const u32 t = type_of(key);
  if (t < TYPE_WORD || t > TYPE_GET_WORD) return normalise_plain_key_slow(key);
  cell::set_type(key, TYPE_SET_WORD);
  return true;
}
Cell* extend(Cell* map, Cell* block, bool case_);
// The foreach step over a map. `check_foreach_words` refuses a words block that is not two
// words (`invalid-arg` through refuse_foreach_words, naming the block or the first cell that is
// no word); `next_pair` skips removed pairs from the map's head index (moving it to the pair
// found), writes the key (a set-word as a word) and the value, or none and none at the end, and
// answers whether a pair was found. The loop sets its words from the two cells and advances the
// head index by two. Neither allocates.
[[noreturn]] void refuse_foreach_words(const Cell* words, i32 count);
inline void check_foreach_words(const Cell* words, i32 count) {
  const Cell* first = arena::as<Cell>(memory::series_of(words->data2)->offset) + words->data1;
  const auto word_q = [](const Cell* c) {
    return type_of(c) >= TYPE_WORD && type_of(c) <= TYPE_GET_WORD;
  };
  if (count != 2 || !word_q(&first[0]) || !word_q(&first[1])) refuse_foreach_words(words, count);
}
inline bool next_pair(Cell* map, Cell* key, Cell* value) {
  const i32 n = pair_cells(map);
  const Cell* pairs = pairs_at(map, 0);
  i32 at = static_cast<i32>(map->data1);
  while (at < n && pairs[at + 1].header == 0) at += 2;
  map->data1 = static_cast<u32>(at < n ? at : n);
  if (at >= n) {
    *key = Cell{TYPE_NONE, 0, 0, 0};
    *value = Cell{TYPE_NONE, 0, 0, 0};
    return false;
  }
  *key = pairs[at];
  if (type_of(key) == TYPE_SET_WORD) cell::set_type(key, TYPE_WORD);
  *value = pairs[at + 1];
  return true;
}
void install_key_normaliser();

// The value cell of a live key, or null; `op` is 0 (any case), 2 (strict) or 9 (identity).
Cell* find_value(Cell* map, Cell* key, i32 op);
// find_value for a key that is a word of `symbol` (any of word!, set-word!, lit-word!,
// get-word!), without the generic hashing and comparison: false when the table must be rehashed
// first (find_value then does it); else true with *value the live key's value cell (a raw
// address) or null. Allocates nothing.
inline bool find_word_value(const Cell* map, i32 symbol, bool strict, Cell** value) {
  Cell* stored = nullptr;
  const HashtableRecord* r = low_hashtable::map_record(map->data3);
  if (r->buckets == 0) {
    stored = low_hashtable::small_word_key(r, symbol, strict);
  } else if (!low_hashtable::get_word_key(map->data3, symbol, strict, &stored)) {
    return false;
  }
  *value = stored == nullptr || (stored + 1)->header == 0 ? nullptr : stored + 1;
  return true;
}
// The stored key cell of a live key, or null.
Cell* find_key(Cell* map, Cell* key, i32 op);
// Sets a key (adding the pair when new, reviving it when removed); returns the value.
Cell* set_value(Cell* map, Cell* key, Cell* value, bool case_, const Cell* path);

// The node of a block a make of a map may take over as its pairs instead of copying it: set by
// the evaluator only around a make whose spec block was made fresh by reduce and is held by
// nothing but the make's argument, and cleared by the first make of a map (0: none).
inline u32 adoptable_pairs = 0;
// Set by the evaluator's check mode: a map made over an adoptable block is compared with the map
// a copy of the block gives, and a difference aborts the process with a report on stderr.
inline bool check_adopted = false;

// Actions.
Cell* make(Cell* prototype, Cell* spec, i32 type);
Cell* to(Cell* prototype, Cell* spec, i32 type);
i32 form(Cell* value, Cell* out, Cell* part, i32 budget);
i32 mold(Cell* value, Cell* out, const MoldArgs& args, i32 budget, i32 indent);
i32 compare(Cell* value1, Cell* value2, i32 op);

void init();

}  // namespace zel::map
