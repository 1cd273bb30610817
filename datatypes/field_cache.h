// A small direct-mapped cache of object field indexes found by name, for path access such as
// `point/x`, whose element word is never bound to the object it selects from.
//
// An entry maps (context node, symbol id) to the index the context's lookup answered, with the
// nodes of the context's values and word blocks, and holds the collector epoch in which it was
// filled. Between two collections none of that can change: a context's word table only grows (a
// word added is new, and names are unique in a context up to case), no word already in it
// changes name or index, its blocks grow under the same nodes, and no node is freed or moved, so
// no other context can take the node. An entry of the current epoch is therefore trusted as it
// is; any other costs one ordinary lookup. Only heap contexts get entries (a stack context's
// values have no node). The entries hold nodes and numbers, never an arena address, so a
// collection leaves nothing to update.
//
// The hit is inline: every planned or direct field access of a path runs it.
#pragma once
#include "runtime/cell.h"
#include "runtime/collector.h"
#include "runtime/memory.h"

namespace zel::field_cache {

namespace detail {

struct Entry {
  addr_t context = 0;
  i32 symbol = 0;
  i32 index = -1;
  u32 epoch = 0;   // the collector's epoch when the entry was filled
  u32 values = 0;  // the node of the context's values block
  u32 words = 0;   // the node of its word block
};

inline constexpr u32 kEntries = 256;
extern Entry entries[kEntries];

inline Entry& slot(addr_t context, i32 symbol) {
  return entries[((context >> 4) ^ (static_cast<u32>(symbol) * 0x9E3779B1u >> 24)) % kEntries];
}

// The entry for (context, symbol) when it is current, else null.
[[gnu::always_inline]] inline const Entry* current(addr_t context, i32 symbol) {
  const Entry& e = slot(context, symbol);
  const bool hit = e.context == context && e.symbol == symbol && e.epoch == collector::state.epoch;
  return hit ? &e : nullptr;
}

// The lookups on a miss, which fill the entry of a heap context.
i32 find_slow(addr_t context, i32 symbol);
const Entry* entry_slow(addr_t context, i32 symbol);

inline Cell* cells_of(u32 node) { return arena::as<Cell>(memory::series_of(node)->offset); }

}  // namespace detail

// A field found by name: its index and the nodes of its context's values and word blocks, the
// cells at that index of each being the field's value and word (temporary addresses).
struct Field {
  i32 index = -1;
  u32 values = 0;
  u32 words = 0;
  Cell* value() const { return detail::cells_of(values) + index; }
  Cell* word() const { return detail::cells_of(words) + index; }
};

// The field named by `symbol` in a heap context (case-insensitive) as find answers it; index -1
// when there is none, or for a stack context.
[[gnu::always_inline]] inline Field field(addr_t context, i32 symbol) {
  const detail::Entry* e = detail::current(context, symbol);
  if (e == nullptr) e = detail::entry_slow(context, symbol);
  return e != nullptr ? Field{e->index, e->values, e->words} : Field{};
}

// The index of the word named by `symbol` in the context (case-insensitive), or -1; the same
// answer as context::find_word(context, symbol, true).
[[gnu::always_inline]] inline i32 find(addr_t context, i32 symbol) {
  const detail::Entry* e = detail::current(context, symbol);
  return e != nullptr ? e->index : detail::find_slow(context, symbol);
}

}  // namespace zel::field_cache
