// A small direct-mapped cache of object field indexes found by name, for path access such as
// `point/x`, whose element word is never bound to the object it selects from.
//
// An entry maps (context node, symbol id) to the index the context's lookup answered, and holds
// the collector cycle in which it did. Between two collections a context's answer for a symbol
// cannot change: its word table only grows (a word added is new, and names are unique in a
// context up to case), no word already in it changes name or index, and no node is freed or
// moved, so no other context can take the node. An entry of the current cycle is therefore
// trusted as it is; any other costs one ordinary lookup. The entries hold nodes and numbers,
// never an arena address, so a collection leaves nothing to update.
//
// The hit is inline: every planned or direct field access of a path runs it.
#pragma once
#include "runtime/cell.h"
#include "runtime/collector.h"
#include "runtime/hashtable.h"
#include "runtime/memory.h"

namespace zel::field_cache {

namespace detail {

struct Entry {
  addr_t context = 0;
  i32 symbol = 0;
  i32 index = -1;
  u32 cycle = 0;  // the collector's completed cycles when the entry was filled
};

inline constexpr u32 kEntries = 256;
extern Entry entries[kEntries];

inline Entry& slot(addr_t context, i32 symbol) {
  return entries[((context >> 4) ^ (static_cast<u32>(symbol) * 0x9E3779B1u >> 24)) % kEntries];
}

// The lookup on a miss, which fills the entry.
i32 find_slow(addr_t context, i32 symbol);

}  // namespace detail

// The index of the word named by `symbol` in the context (case-insensitive), or -1; the same
// answer as context::find_word(context, symbol, true).
[[gnu::always_inline]] inline i32 find(addr_t context, i32 symbol) {
  const detail::Entry& e = detail::slot(context, symbol);
  const bool current =
      e.context == context && e.symbol == symbol && e.cycle == collector::state.stats.cycles;
  return current ? e.index : detail::find_slow(context, symbol);
}

// Word i of the context's word table, the one whose value is value i: what a store marks
// assigned. The context cell's payload 1 is its word table, whose record names the word block.
// A temporary address.
inline Cell* word_at(addr_t context, i32 i) {
  const addr_t table = arena::as<Cell>(memory::series_of(context)->offset)->data1;
  const auto* record = arena::as<HashtableRecord>(memory::series_of(table)->offset);
  return arena::as<Cell>(memory::series_of(record->data)->offset) + i;
}

// Forgets every entry: for a runtime started anew, whose collector counts cycles from zero.
void clear();

}  // namespace zel::field_cache
