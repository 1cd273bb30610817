// The hashtable's main operations over value keys: making a table, insertion, lookup, deletion,
// clearing, copying, in-place resizing and rebuilding.
#include "runtime/hashtable.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "runtime/arrays.h"
#include "runtime/collector.h"
#include "runtime/hashtable_internal.h"
#include "runtime/hashtable_small_map.h"
#include "runtime/invariant.h"
#include "runtime/murmur.h"
#include "runtime/pointer_table.h"
#include "runtime/roots.h"
#include "runtime/symbols.h"
#include "runtime/value_hash.h"

namespace zel::low_hashtable {

using namespace detail;

namespace {

// A table of `buckets` buckets in one buffer: the record (zeroed, of the kind), every bucket
// empty.
addr_t new_table(i32 kind, i32 buckets, i32 upper_bound) {
  addr_t t = memory::alloc_bytes(static_cast<i32>(table_bytes(buckets)));
  std::memset(rec(t), 0, sizeof(HashtableRecord));
  rec(t)->kind = kind;
  size_arrays(t, buckets, upper_bound);
  return t;
}

// An int array of n entries, all -1.
addr_t new_index_array(i32 n) {
  const addr_t node = array::make(n, 4);
  SeriesBuffer* s = memory::series_of(node);
  std::memset(arena::at(s->offset), 0xFF, static_cast<size_t>(n) * 4);
  s->tail = s->offset + static_cast<u32>(n) * 4;
  return node;
}

bool any_word_q(u32 type) { return type >= TYPE_WORD && type <= TYPE_GET_WORD; }

i32 step_of(i32 kind) { return kind == hashtable_kind::map ? 2 : 1; }

// A copy of a context's word table: record, flags, keys and word block each copied.
addr_t copy_word_table(addr_t source) {
  TableRoot keep_source(source);
  addr_t data = memory::copy_series(memory::buffer_of(rec(source)->data));
  const NodeRoot keep(data);
  return copy(source, data);
}

// Whether a hash! candidate at index l lies on the search's grid and side of the head.
bool on_grid(i32 l, i32 head, i32 skip, bool reverse) {
  if (reverse) return l < head && (head - l - 1) % skip == 0;
  return l >= head && (l - head) % skip == 0;
}

struct HashSearch {
  i32 head, skip, op;
  bool last, reverse;
  i32 best = -1;
  void offer(i32 l) {
    if (!on_grid(l, head, skip, reverse)) return;
    if (best < 0 || ((last || reverse) ? l > best : l < best)) best = l;
  }
};

void hash_candidates(addr_t t, i32 entry, const Cell* key, HashSearch& search) {
  const HashtableRecord* r = rec(t);
  if (entry >= 0) {
    if (keys_equal(t, data_cells(r) + entry, key, search.op)) search.offer(entry);
    return;
  }
  const addr_t chain = array::pick_ptr(r->chains, -entry);
  const i32 n = array::length_q(chain);
  for (i32 j = 1; j <= n; ++j) {
    const i32 l = array::pick_int(chain, j);
    if (keys_equal(t, data_cells(r) + l, key, search.op)) search.offer(l);
  }
}

// Removes the first n cells at index from a cell series.
void remove_cells(addr_t data, i32 index, i32 n) {
  SeriesBuffer* s = memory::series_of(data);
  const addr_t at = s->offset + static_cast<u32>(index) * sizeof(Cell);
  const addr_t from = at + static_cast<u32>(n) * sizeof(Cell);
  std::memmove(arena::at(at), arena::at(from), s->tail - from);
  s->tail -= static_cast<u32>(n) * sizeof(Cell);
}

}  // namespace

addr_t init(i32 n, const Cell* source, i32 kind, i32 argument) {
  if (kind == hashtable_kind::words && argument == 2 && source && type_of(source) == TYPE_CONTEXT) {
    return copy_word_table(source->data1);
  }
  // The source cell may lie in a series that the allocations below move.
  Cell block = source ? *source : Cell{TYPE_NONE, 0, 0, 0};
  const CellRoot keep_block(block);
  const i32 slots = std::max(n, 4);
  // A map! is sized by its keys (a small one is common and lives long); other tables have room
  // for four keys at least.
  if (kind != hashtable_kind::map) n = slots;
  if (kind == hashtable_kind::words && n >= 4000) n *= 2;
  const i32 buckets = std::max(next_pow2(static_cast<i64>(n / kLoadFactor)), 4);
  addr_t t = new_table(kind, buckets, static_cast<i32>(buckets * kLoadFactor));
  TableRoot keep(t);
  if (pointer_kind_q(kind)) {
    HashtableRecord* r = rec(t);
    r->indexes = static_cast<u32>(argument + 1) * sizeof(Cell);
    r->stamp = collector::state.stats.nodes_cycles + 1;
  }
  if (kind == hashtable_kind::hash) {
    const addr_t indexes = new_index_array(slots);
    rec(t)->indexes = indexes;
    const addr_t chains = array::make(0, 4);
    rec(t)->chains = chains;
  }
  const bool fresh = type_of(&block) == TYPE_NONE || pointer_kind_q(kind);
  if (fresh) {
    const addr_t data = memory::alloc_cells(slots);
    rec(t)->data = data;
    return t;
  }
  rec(t)->data = block.data2;
  put_all(t, static_cast<i32>(block.data1), step_of(kind));
  return t;
}

Cell* put(addr_t table, Cell* key) { return put_cell(table, key, nullptr); }

namespace {

// The hash of a key as hash::hash_value gives it; a word's (its canonical symbol's) without the
// general switch.
inline u32 key_hash(const Cell* k) {
  if (any_word_q(type_of(k))) {
    return hash::mix_int(static_cast<u32>(symbol_table::resolve(static_cast<i32>(k->data2))));
  }
  return hash::hash_value(k, false);
}

// Stamps a map! or hash! table the first time a key hashed by node address enters it.
inline void stamp_node_key(HashtableRecord* r, const Cell* k) {
  if (r->kind <= hashtable_kind::map && r->stamp == 0 && !any_word_q(type_of(k)) &&
      hash::hashed_by_node_q(type_of(k))) {
    r->stamp = collector::state.stats.nodes_cycles + 1;
  }
}

// The bucket for key k in a table that has room and is not stale: the bucket of the equal key
// already in (*found set), else the one k goes in (the first deleted bucket on its sequence, or
// the empty one ending it). Allocates nothing.
[[gnu::always_inline]] inline i32 probe(addr_t t, const HashtableRecord* r, const Cell* cells,
                                        const Cell* k, bool* found) {
  const i32 kind = r->kind;
  const bool word = any_word_q(type_of(k));
  const i32 op = kind == hashtable_kind::hash ? compare_op::equal : compare_op::strict_equal;
  const i32 mask = r->buckets - 1;
  i32 i = static_cast<i32>(key_hash(k)) & mask;
  i32 deleted = -1;
  for (i32 step = 1;; ++step) {
    const u32 f = flag(r, i);
    if (f == kEmpty) break;
    if (f == kDeleted) {
      deleted = i;
    } else {
      const i32 entry = keys(r)[i];
      // A map! or word table's entry is its key's data index; a word key of a map! is equal
      // to a stored one of its type and symbol.
      const Cell* stored = entry >= 0 ? cells + entry : entry_cell(r, entry);
      const bool equal = word && kind == hashtable_kind::map
                             ? type_of(stored) == type_of(k) && stored->data2 == k->data2
                             : keys_equal(t, stored, k, op);
      if (equal) {
        *found = true;
        return i;
      }
    }
    if (step > r->buckets) break;
    i = (i + step) & mask;
  }
  *found = false;
  return deleted >= 0 ? deleted : i;
}

// Gives bucket b to data cell h.
inline void claim(HashtableRecord* r, i32 b, i32 h) {
  if (flag(r, b) == kEmpty) r->occupied++;
  ZEL_ASSERT(r->occupied < r->buckets);
  r->size++;
  set_flag(r, b, kOccupied);
  keys(r)[b] = h;
}

// Inserts data cell h into a table that has room and is not stale: answers the cell, or for
// map! and word tables the equal key already in. Nothing here allocates but a hash! key's chain.
Cell* insert(addr_t t, i32 h) {
  HashtableRecord* r = rec(t);
  const Cell* cells = data_cells(r);
  stamp_node_key(r, cells + h);
  bool found = false;
  const i32 b = probe(t, r, cells, cells + h, &found);
  if (found) {
    if (r->kind != hashtable_kind::hash) return entry_cell(r, keys(r)[b]);
    chain_add(t, b, h);
    index_set(t, h, b + 1);
    rec(t)->size++;
    return data_cells(rec(t)) + h;
  }
  claim(r, b, h);
  if (r->kind == hashtable_kind::hash) index_set(t, h, b + 1);
  return data_cells(rec(t)) + h;
}

// A map! pair at data index i whose key is already in at index `at`: that key takes the pair's
// value and the pair goes.
inline void merge_pair(const HashtableRecord* r, i32 i, i32 at) {
  Cell* cells = data_cells(r);
  copy_cell(&cells[i + 1], &cells[at + 1]);
  remove_cells(r->data, i, 2);
}

}  // namespace

void detail::merge_map_pair(const HashtableRecord* r, i32 i, i32 at) { merge_pair(r, i, at); }

namespace {

// Puts a map!'s keys from data index i on while the table has room and is not stale, each
// normalised in place first; a key equal to one already in gives that one its value and its pair
// goes. Nothing here allocates (the normaliser only retypes words), so the record and the cells
// stay where they are. Answers the index reached.
i32 put_map_keys(addr_t t, i32 i) {
  HashtableRecord* r = rec(t);
  Cell* const cells = data_cells(r);
  i32 count = data_count(r);
  while (i < count && r->occupied < r->upper_bound && !(r->stamp != 0 && stale_q(r))) {
    Cell* k = cells + i;
    if (type_of(k) != TYPE_SET_WORD) normalise_key(k);
    stamp_node_key(r, k);
    bool found = false;
    const i32 b = probe(t, r, cells, k, &found);
    if (!found) {
      claim(r, b, i);
      i += 2;
      continue;
    }
    merge_pair(r, i, keys(r)[b]);
    count -= 2;
  }
  return i;
}

}  // namespace

Cell* put_cell(addr_t t, Cell* key, i32* out) {
  if (small_q(rec(t))) return small_put(t, key, out);
  TableRoot keep(t);
  const i32 h = cell_index(rec(t), key);
  if (rec(t)->occupied >= rec(t)->upper_bound) {
    const i32 target = growth_target(rec(t));
    if (rec(t)->kind == hashtable_kind::hash) {
      rebuild(t, target);
      if (out) *out = 2;
      return data_cells(rec(t)) + h;
    }
    resize(t, target);
  }
  if (stale_q(rec(t))) {
    // The rehash re-inserts every data cell, this key included.
    refresh(t);
    if (out) *out = 2;
    return data_cells(rec(t)) + h;
  }
  return insert(t, h);
}

// A rehash on the way (a table hashed by node addresses whose nodes moved) indexes every data
// cell from the start, the ones still to come here included: the loop ends there.
//
// A map! key is normalised in place (a set-word needs nothing), then inserted in one probe: when
// an equal key is already in, the insertion answers that one, which takes this pair's value, and
// the pair goes. While the table has room and is not stale, keys go straight in.
void put_all(addr_t t, i32 index, i32 step) {
  if (small_q(rec(t))) return small_put_all(t, index);
  TableRoot keep(t);
  const i32 kind = rec(t)->kind;
  for (i32 i = index; i < data_count(rec(t));) {
    if (kind == hashtable_kind::map) {
      i = put_map_keys(t, i);
      if (i >= data_count(rec(t))) return;
      // The table must grow or be rehashed: the key takes the general road.
      const HashtableRecord* r = rec(t);
      // A rehash inside the insertion would index this pair as its own duplicate.
      if (r->stamp != 0 && stale_q(r)) {
        refresh(t);
        return;
      }
      Cell* key = data_cells(r) + i;
      if (type_of(key) != TYPE_SET_WORD) normalise_key(key);
    }
    i32 out = 0;
    const Cell* placed = put_cell(t, data_cells(rec(t)) + i, &out);
    if (out == 2) return;
    if (kind == hashtable_kind::map) {
      const i32 at = cell_index(rec(t), placed);
      if (at != i) {
        merge_pair(rec(t), i, at);
        continue;
      }
    }
    i += step;
  }
}

// A map! pair removed keeps its key in the table (its value cell's header is 0). Keys equal but
// for letter case share a probe sequence: a lookup answers the first live one on it, else the
// first removed one (which setting the key revives).
inline bool removed_pair_q(const HashtableRecord* r, const Cell* stored) {
  return r->kind == hashtable_kind::map && (stored + 1)->header == 0;
}

// Calls visit(entry) for each occupied bucket on the probe sequence from bucket i, up to the
// empty bucket that ends it, until visit answers true.
template <class Visit>
[[gnu::always_inline]] inline void walk_probes(const HashtableRecord* r, i32 i, Visit&& visit) {
  const i32 mask = r->buckets - 1;
  for (i32 step = 1; step <= r->buckets; ++step) {
    const u32 f = flag(r, i);
    if (f == kEmpty) return;
    if (f == kOccupied && visit(keys(r)[i])) return;
    i = (i + step) & mask;
  }
}

// A stored key a lookup matched: true when it is the answer (its pair is live); otherwise the
// first removed one met is kept in `removed`, the answer should no live one follow.
inline bool live_match_q(const HashtableRecord* r, Cell* stored, Cell** removed) {
  if (!removed_pair_q(r, stored)) return true;
  if (*removed == nullptr) *removed = stored;
  return false;
}

Cell* get(addr_t t, Cell* key, i32 head, i32 skip, i32 op, bool last, bool reverse) {
  if (small_q(rec(t))) return small_get(t, key, op);
  Cell k = *key;
  if (stale_q(rec(t))) {
    // Keys hashed by node address are rehashed first when the collector moved nodes.
    const CellRoot keep_key(k);
    TableRoot keep(t);
    refresh(t);
  }
  const HashtableRecord* r = rec(t);
  if (r->kind == hashtable_kind::map && any_word_q(type_of(&k))) cell::set_type(&k, TYPE_SET_WORD);
  HashSearch search{head, skip > 0 ? skip : 1, op, last, reverse};
  Cell* live = nullptr;
  Cell* removed = nullptr;
  const i32 start =
      static_cast<i32>(hash::hash_value(&k, false) & static_cast<u32>(r->buckets - 1));
  walk_probes(r, start, [&](i32 entry) {
    if (r->kind == hashtable_kind::hash) {
      if (keys_equal(t, entry_cell(r, entry), &k, compare_op::equal)) {
        hash_candidates(t, entry, &k, search);
      }
      return false;
    }
    Cell* stored = entry_cell(r, entry);
    if (!keys_equal(t, stored, &k, op) || !live_match_q(r, stored, &removed)) return false;
    live = stored;
    return true;
  });
  if (live != nullptr) return live;
  if (removed != nullptr) return removed;
  return search.best < 0 ? nullptr : data_cells(r) + search.best;
}

// A word key hashes as its canonical symbol (hash::hash_value) and equals a stored set-word of
// the same symbol, or of one resolving alike when not strict? (keys_equal): one resolve for the
// key, another only for a stored key spelt differently.
namespace {

[[gnu::noinline]] void walk_word_key(const HashtableRecord* r, i32 start, i32 symbol, i32 canonical,
                                     bool strict, Cell** found) {
  Cell* const data = data_cells(r);
  Cell* removed = nullptr;
  Cell* live = nullptr;
  walk_probes(r, start, [&](i32 entry) {
    Cell* stored = entry < 0 ? entry_cell(r, entry) : data + entry;
    const i32 s = static_cast<i32>(stored->data2);
    if (type_of(stored) != TYPE_SET_WORD ||
        (s != symbol && (strict || symbol_table::resolve(s) != canonical)) ||
        !live_match_q(r, stored, &removed)) {
      return false;
    }
    live = stored;
    return true;
  });
  *found = live != nullptr ? live : removed;
}

}  // namespace

// The first bucket of the sequence holding a live key of the same spelling is the answer
// whatever follows it: that common case is found without the walk.
bool get_word_key(addr_t t, i32 symbol, bool strict, Cell** found) {
  const HashtableRecord* r = rec(t);
  if (small_q(r)) {
    *found = small_word_key(r, symbol, strict);
    return true;
  }
  if (r->stamp != 0 && stale_q(r)) return false;
  const i32 canonical = symbol_table::resolve(symbol);
  const i32 start = static_cast<i32>(hash::mix_int(static_cast<u32>(canonical)) &
                                     static_cast<u32>(r->buckets - 1));
  if (flag(r, start) == kOccupied && keys(r)[start] >= 0) {
    Cell* stored = data_cells(r) + keys(r)[start];
    if (type_of(stored) == TYPE_SET_WORD && static_cast<i32>(stored->data2) == symbol &&
        !removed_pair_q(r, stored)) {
      *found = stored;
      return true;
    }
  }
  walk_word_key(r, start, symbol, canonical, strict, found);
  return true;
}

Cell* get_next(addr_t t, Cell* key, i32* position, i32 start, i32* probes) {
  Cell k = *key;
  if (*position < 0 && stale_q(rec(t))) {
    // A new walk follows the key's probe sequence from its hash now: keys hashed by node
    // address are rehashed first when the collector moved nodes. A walk under way keeps the
    // buckets it started on, so it is never rehashed halfway.
    const CellRoot keep_key(k);
    TableRoot keep(t);
    refresh(t);
  }
  const HashtableRecord* r = rec(t);
  const i32 mask = r->buckets - 1;
  i32 i;
  i32 step;
  if (*position < 0) {
    i = static_cast<i32>(hash::hash_value(&k, false)) & mask;
    step = 0;
  } else {
    step = *probes + 1;
    i = (*position + step) & mask;
  }
  for (; step < r->buckets; ++step) {
    const u32 f = flag(r, i);
    if (f == kEmpty) break;
    if (f == kOccupied) {
      Cell* stored = entry_cell(r, keys(r)[i]);
      if (keys_equal(t, stored, &k, compare_op::equal)) {
        *position = i;
        *probes = step;
        return stored;
      }
    }
    i = (i + step + 1) & mask;
    if (i == start && *position >= 0) break;
  }
  return nullptr;
}

void delete_(addr_t t, Cell* key) {
  HashtableRecord* r = rec(t);
  const i32 h = cell_index(r, key);
  switch (r->kind) {
    case hashtable_kind::hash:
      unindex(t, h);
      return;
    case hashtable_kind::map:
      (key + 1)->header = 0;
      break;
    default: {
      // Word tables: the key's own bucket is freed (its neighbour cell is another word).
      const i32 mask = r->buckets - 1;
      i32 i = static_cast<i32>(hash::hash_value(key, false)) & mask;
      for (i32 step = 1; step <= r->buckets && flag(r, i) != kEmpty; ++step) {
        if (flag(r, i) == kOccupied && keys(r)[i] == h) {
          set_flag(r, i, kDeleted);
          break;
        }
        i = (i + step) & mask;
      }
      break;
    }
  }
  r->size--;
}

void clear(addr_t t) {
  HashtableRecord* r = rec(t);
  r->size = 0;
  SeriesBuffer* d = memory::series_of(r->data);
  d->tail = d->offset;
  if (small_q(r)) return;
  r->occupied = 0;
  clear_flags(r);
  if (r->kind == hashtable_kind::hash) {
    const SeriesBuffer* ix = memory::series_of(r->indexes);
    std::memset(arena::at(ix->offset), 0xFF, ix->tail - ix->offset);
    array::clear(r->chains);
  }
}

addr_t copy(addr_t t, addr_t data) {
  TableRoot keep_source(t);
  const NodeRoot keep_data(data);
  // Copying the buffer (record and buckets) holds a plain node guard on it; the table marker
  // still reaches the source's data through the guard above (see hashtable_mark.cpp).
  addr_t c = memory::copy_series(memory::buffer_of(t));
  TableRoot keep_copy(c);
  rec(c)->data = data;
  if (rec(t)->kind != hashtable_kind::hash) return c;
  const addr_t indexes = array::copy(rec(t)->indexes);
  rec(c)->indexes = indexes;
  const addr_t chains = array::copy(rec(t)->chains);
  rec(c)->chains = chains;
  // The copy gets chain arrays of its own: the two tables change independently.
  const i32 n = array::length_q(chains);
  for (i32 j = 1; j <= n; ++j) {
    const addr_t chain = array::pick_ptr(rec(c)->chains, j);
    if (chain == 0) continue;
    const addr_t own = array::copy(chain);
    array::poke_ptr(rec(c)->chains, j, own);
  }
  return c;
}

void resize(addr_t t, i32 n) {
  const i32 b = std::max(next_pow2(n), 4);
  const i32 bound = static_cast<i32>(b * kLoadFactor + 0.5);
  if (rec(t)->size >= bound) return;
  // The entries wait outside the arena while the buffer is laid out again.
  std::vector<i32> entries;
  const HashtableRecord* old = rec(t);
  entries.reserve(static_cast<size_t>(old->occupied));
  for (i32 j = 0; j < old->buckets; ++j) {
    if (flag(old, j) == kOccupied) entries.push_back(keys(old)[j]);
  }
  // Keys equal but for letter case share a probe sequence, and a lookup in any case finds the
  // first one on it: re-inserted in the order they were added, a map!'s keys keep the first
  // added ahead, whatever buckets the hashes led to.
  if (old->kind == hashtable_kind::map) std::sort(entries.begin(), entries.end());
  size_arrays(t, b, bound);
  HashtableRecord* r = rec(t);
  for (const i32 entry : entries) {
    i32 i = static_cast<i32>(entry_hash(r, entry)) & (b - 1);
    for (i32 step = 1; flag(r, i) != kEmpty; ++step) i = (i + step) & (b - 1);
    set_flag(r, i, kOccupied);
    keys(r)[i] = entry;
  }
  // Deleted buckets are left behind.
  r->occupied = static_cast<i32>(entries.size());
}

void rebuild(addr_t t, i32 n) {
  TableRoot keep(t);
  if (pointer_kind_q(rec(t)->kind)) {
    rebuild_records(t, n);
    return;
  }
  HashtableRecord* r = rec(t);
  const i32 count = data_count(r);
  // Room for every data cell, so that re-inserting them never grows the table again.
  const i32 p = next_pow2(static_cast<i64>(std::max(n, count) * 1.5));
  const bool stamped = r->stamp != 0;
  r->size = 0;
  r->occupied = 0;
  r->stamp = 0;
  size_arrays(t, std::max(p, 4), static_cast<i32>(p * kLoadFactor));
  if (rec(t)->kind == hashtable_kind::hash) {
    const addr_t indexes = new_index_array(std::max(count, 4));
    rec(t)->indexes = indexes;
    array::clear(rec(t)->chains);
  }
  put_all(t, 0, step_of(rec(t)->kind));
  if (stamped) rec(t)->stamp = collector::state.stats.nodes_cycles + 1;
}

void no_op(addr_t) {}

}  // namespace zel::low_hashtable
