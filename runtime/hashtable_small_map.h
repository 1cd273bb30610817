// The word-key search of a small map! table (see hashtable.h), inline: the paths that read and
// store map entries by word run it on every lookup, and get_word_key runs it for a small table.
// Nothing here allocates; the cells answered are raw addresses.
#pragma once
#include "runtime/hashtable.h"
#include "runtime/memory.h"
#include "runtime/symbols.h"

namespace zel::low_hashtable {

// The record of a table (small or hashed), without the call `record` makes.
inline const HashtableRecord* map_record(addr_t table) {
  return arena::as<HashtableRecord>(memory::series_of(table)->offset);
}

// The first stored key of the first `count` data cells (pairs) for which `equal` holds: the
// first live one, else the first removed one (its value cell's header 0), else null. Block order
// is the order in which the hashed form's probe sequence meets them.
template <class Equal>
[[gnu::always_inline]] inline Cell* small_search(Cell* cells, i32 count, Equal&& equal) {
  Cell* removed = nullptr;
  for (i32 i = 0; i < count; i += 2) {
    Cell* stored = cells + i;
    if (!equal(stored)) continue;
    if ((stored + 1)->header != 0) return stored;
    if (removed == nullptr) removed = stored;
  }
  return removed;
}

// get_word_key's answer for a small table: the stored set-word of the symbol's spelling
// (strict?) or of any spelling resolving alike.
[[gnu::always_inline]] inline Cell* small_word_key(const HashtableRecord* r, i32 symbol,
                                                   bool strict) {
  const SeriesBuffer* s = memory::series_of(r->data);
  Cell* const cells = arena::as<Cell>(s->offset);
  const i32 count = static_cast<i32>((s->tail - s->offset) / sizeof(Cell)) & ~1;
  if (strict) {
    return small_search(cells, count, [&](const Cell* stored) {
      return type_of(stored) == TYPE_SET_WORD && static_cast<i32>(stored->data2) == symbol;
    });
  }
  const i32 canonical = symbol_table::resolve(symbol);
  return small_search(cells, count, [&](const Cell* stored) {
    const i32 k = static_cast<i32>(stored->data2);
    return type_of(stored) == TYPE_SET_WORD &&
           (k == symbol || symbol_table::resolve(k) == canonical);
  });
}

}  // namespace zel::low_hashtable
