// hash! bookkeeping: duplicate chains, the index array from data positions to buckets, and the
// position updates when cells of the block are inserted, removed or moved.
#include <cstring>
#include <vector>

#include "runtime/arrays.h"
#include "runtime/hashtable_internal.h"
#include "runtime/roots.h"
#include "runtime/series.h"

namespace zel::low_hashtable {

using namespace detail;

namespace {

constexpr i32 kMaxMovedKeys = 30000;

i32 index_length(const HashtableRecord* r) { return array::length_q(r->indexes); }

i32* index_entries(const HashtableRecord* r) { return arena::as<i32>(array::data(r->indexes)); }

// Makes the index array at least n entries long, new entries -1.
void index_reserve(addr_t t, i32 n) {
  const i32 length = index_length(rec(t));
  if (n <= length) return;
  const addr_t at = series::alloc_tail_bytes(memory::buffer_of(rec(t)->indexes), 4 * (n - length));
  std::memset(arena::at(at), 0xFF, static_cast<size_t>(n - length) * 4);
}

// Applies a position change to every key stored at positions [lo, hi): single entries directly,
// each chain once for all its members in the range.
template <class Remap>
void remap_keys(addr_t t, i32 lo, i32 hi, Remap remap) {
  const HashtableRecord* r = rec(t);
  std::vector<bool> chains_done(static_cast<size_t>(array::length_q(r->chains)) + 1);
  const i32 end = std::min(hi, index_length(r));
  for (i32 l = lo; l < end; ++l) {
    const i32 b = index_entries(r)[l] - 1;
    if (b < 0) continue;
    i32& entry = keys(r)[b];
    if (entry >= 0) {
      entry = remap(entry);
      continue;
    }
    if (chains_done[static_cast<size_t>(-entry)]) continue;
    chains_done[static_cast<size_t>(-entry)] = true;
    const addr_t chain = array::pick_ptr(r->chains, -entry);
    i32* members = arena::as<i32>(array::data(chain));
    for (i32 j = 0, n = array::length_q(chain); j < n; ++j) {
      if (members[j] >= lo && members[j] < hi) members[j] = remap(members[j]);
    }
  }
}

}  // namespace

i32 detail::index_get(const HashtableRecord* r, i32 index) {
  return index < index_length(r) ? index_entries(r)[index] : -1;
}

void detail::index_set(addr_t t, i32 index, i32 bucket) {
  if (index >= index_length(rec(t))) {
    TableRoot keep(t);
    index_reserve(t, std::max(2 * index, index + 1));
  }
  index_entries(rec(t))[index] = bucket;
}

void detail::chain_add(addr_t t, i32 bucket, i32 index) {
  TableRoot keep(t);
  const i32 entry = keys(rec(t))[bucket];
  if (entry < 0) {
    array::append_int(array::pick_ptr(rec(t)->chains, -entry), index);
    return;
  }
  addr_t chain = array::make(4, 4);
  const NodeRoot keep_chain(chain);
  array::append_int(chain, entry);
  array::append_int(chain, index);
  // The slot is made first: growing the chain list may move the chain's node.
  const addr_t slot = array::append_ptr(rec(t)->chains, 0);
  arena::word(slot) = chain;
  keys(rec(t))[bucket] = -array::length_q(rec(t)->chains);
}

void detail::unindex(addr_t t, i32 index) {
  HashtableRecord* r = rec(t);
  const i32 b = index_get(r, index) - 1;
  if (b < 0) return;
  index_entries(r)[index] = -1;
  const i32 entry = keys(r)[b];
  if (entry >= 0) {
    set_flag(r, b, kDeleted);
  } else {
    const addr_t chain = array::pick_ptr(r->chains, -entry);
    const i32 at = array::find_int(chain, index);
    if (at >= 0) array::remove_at(chain, at, 4);
    if (array::length_q(chain) == 0) {
      array::poke_ptr(r->chains, -entry, 0);
      set_flag(r, b, kDeleted);
    }
  }
  r->size--;
}

void delete_range(addr_t t, i32 index, i32 n) {
  const HashtableRecord* r = rec(t);
  const i32 count = data_count(r);
  if (index + n > count) n = count - index;
  if (n <= 0) return;
  if (r->kind != hashtable_kind::hash) {
    for (i32 i = 0; i < n; ++i) delete_(t, data_cells(rec(t)) + index + i);
    return;
  }
  if (index == 0 && n == count) {
    HashtableRecord* w = rec(t);
    w->size = 0;
    w->occupied = 0;
    clear_flags(w);
    const SeriesBuffer* ix = memory::series_of(w->indexes);
    std::memset(arena::at(ix->offset), 0xFF, ix->tail - ix->offset);
    array::clear(w->chains);
    return;
  }
  for (i32 i = 0; i < n; ++i) unindex(t, index + i);
}

i32 move_indexes(addr_t t, i32 delta, i32 index, i32 count, bool shift) {
  if (count > kMaxMovedKeys) return 1;
  if (delta == 0) return 0;
  TableRoot keep(t);
  // Keys that the shift drops (removed cells) leave the table, also when none follow them.
  if (shift && delta < 0) {
    for (i32 l = std::max(index + delta, 0); l < index; ++l) unindex(t, l);
  }
  if (count <= 0) return 0;
  remap_keys(t, index, index + count, [delta](i32 l) { return l + delta; });
  if (!shift) return 0;
  index_reserve(t, index + count + std::max(delta, 0));
  i32* entries = index_entries(rec(t));
  std::memmove(entries + index + delta, entries + index, static_cast<size_t>(count) * 4);
  const i32 vacated_lo = delta > 0 ? index : std::max(index + count + delta, index);
  const i32 vacated_hi = delta > 0 ? std::min(index + delta, index + count) : index + count;
  for (i32 l = vacated_lo; l < vacated_hi; ++l) entries[l] = -1;
  return 0;
}

void move(addr_t t, i32 to, i32 from, i32 count) {
  if (count <= 0 || to == from) return;
  // The affected span: the moved keys and the keys they pass over, which shift the other way.
  const i32 lo = std::min(to, from);
  const i32 hi = std::max(to, from) + count;
  const i32 shift_others = to > from ? -count : count;
  remap_keys(t, lo, hi, [=](i32 l) {
    return (l >= from && l < from + count) ? l + (to - from) : l + shift_others;
  });
  TableRoot keep(t);
  index_reserve(t, hi);
  i32* entries = index_entries(rec(t));
  std::vector<i32> old(entries + lo, entries + hi);
  for (i32 l = lo; l < hi; ++l) {
    const i32 target = (l >= from && l < from + count) ? l + (to - from) : l + shift_others;
    entries[target] = old[static_cast<size_t>(l - lo)];
  }
}

}  // namespace zel::low_hashtable
