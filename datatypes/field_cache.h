// A small direct-mapped cache of object field indexes found by name, for path access such as
// `point/x`, whose element word is never bound to the object it selects from.
//
// An entry maps (context node, symbol id) to the field index and is trusted only after checking
// the context's word table on use: the word at that index must carry exactly that symbol and
// that index. Names are unique in a context up to case, so a word that passes the check is the
// one a lookup would find; a stale entry (a context grown or rebuilt, a node moved or reused)
// fails it and costs one ordinary lookup. The entries hold nodes and numbers, never an arena
// address, so a collection leaves nothing to update: a moved buffer is reached anew by node.
//
// The hit is inline: every planned or direct field access of a path runs it.
#pragma once
#include "runtime/cell.h"
#include "runtime/hashtable.h"
#include "runtime/memory.h"

namespace zel::field_cache {

namespace detail {

struct Entry {
  addr_t context = 0;
  i32 symbol = 0;
  i32 index = -1;
};

inline constexpr u32 kEntries = 256;
extern Entry entries[kEntries];

inline Entry& slot(addr_t context, i32 symbol) {
  return entries[((context >> 4) ^ (static_cast<u32>(symbol) * 0x9E3779B1u >> 24)) % kEntries];
}

// The entry's word in the context's word table when the entry holds for (context, symbol), else
// null. The context cell's payload 1 is its word table, whose record names the word block:
// reached once here for both the bound and the word.
inline Cell* valid_word(const Entry& e, addr_t context, i32 symbol) {
  if (e.context != context || e.symbol != symbol || e.index < 0) return nullptr;
  const addr_t table = arena::as<Cell>(memory::series_of(context)->offset)->data1;
  const auto* record = arena::as<HashtableRecord>(memory::series_of(table)->offset);
  const SeriesBuffer* words = memory::series_of(record->data);
  Cell* word = arena::as<Cell>(words->offset) + e.index;
  if (arena::address_of(word) >= words->tail) return nullptr;
  const bool same =
      static_cast<i32>(word->data2) == symbol && static_cast<i32>(word->data3) == e.index;
  return same ? word : nullptr;
}

// The lookups on a miss, which fill the entry.
i32 find_slow(addr_t context, i32 symbol);
Cell* word_slow(addr_t context, i32 symbol);

}  // namespace detail

// The index of the word named by `symbol` in the context (case-insensitive), or -1; the same
// answer as context::find_word(context, symbol, true).
inline i32 find(addr_t context, i32 symbol) {
  const detail::Entry& e = detail::slot(context, symbol);
  return detail::valid_word(e, context, symbol) ? e.index : detail::find_slow(context, symbol);
}

// The word that find's index names in the context's word table (its payload 3 is the index), or
// null; a temporary address.
inline Cell* word(addr_t context, i32 symbol) {
  Cell* w = detail::valid_word(detail::slot(context, symbol), context, symbol);
  return w != nullptr ? w : detail::word_slow(context, symbol);
}

}  // namespace zel::field_cache
