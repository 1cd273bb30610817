// The small form of a map! table (see hashtable.h): making one, the linear lookups and
// insertions over the pairs, and the move to the hashed form when a put passes kSmallMapKeys
// pairs.
//
// A probe sequence of the hashed form meets keys equal under any comparison in the order they
// were added, which is their order in the pairs: a search in block order answering the first
// live key equal under the comparison, else the first removed one, answers as the hashed
// lookup does. Nothing here allocates but the record of a new table and the buckets of a
// table leaving the small form.
#include <algorithm>
#include <cstring>

#include "runtime/hashtable_internal.h"
#include "runtime/hashtable_small_map.h"
#include "runtime/roots.h"
#include "runtime/value_hash.h"

namespace zel::low_hashtable {

using namespace detail;

namespace {

bool any_word_q(u32 type) { return type >= TYPE_WORD && type <= TYPE_GET_WORD; }

// Key equality as the hashed form sees it: equal under the comparison and of one hash, since
// keys of different hashes never meet on a probe sequence (0.0 and -0.0 compare equal and stay
// two keys).
bool same_key(addr_t t, const Cell* stored, const Cell* key, i32 op) {
  return keys_equal(t, stored, key, op) &&
         (any_word_q(type_of(key)) ||
          hash::hash_value(stored, false) == hash::hash_value(key, false));
}

// The stored key among the first `count` data cells equal to a new key under the comparison a
// put makes (strict, a word by type and symbol), or null.
Cell* put_match(addr_t t, Cell* cells, i32 count, const Cell* key) {
  if (any_word_q(type_of(key))) {
    const u32 type = type_of(key);
    for (i32 i = 0; i < count; i += 2) {
      if (cells[i].data2 == key->data2 && type_of(cells + i) == type) return cells + i;
    }
    return nullptr;
  }
  for (i32 i = 0; i < count; i += 2) {
    if (same_key(t, cells + i, key, compare_op::strict_equal)) return cells + i;
  }
  return nullptr;
}

// Lays the buckets out over the pairs of a small table, room made for `room` keys: each key
// before data index `end` goes to the first empty bucket of its sequence, in block order, as
// the hashed form's own resize places them. The live count stays.
void make_hashed(addr_t t, i32 room, i32 end) {
  TableRoot keep(t);
  const i32 buckets = std::max(next_pow2(static_cast<i64>(room / kLoadFactor) + 1), 4);
  size_arrays(t, buckets, static_cast<i32>(buckets * kLoadFactor));
  HashtableRecord* r = rec(t);
  r->indexes = 0;
  r->chains = 0;
  r->stamp = 0;
  r->occupied = 0;
  for (i32 entry = 0; entry < end; entry += 2) {
    i32 i = static_cast<i32>(entry_hash(r, entry)) & (buckets - 1);
    for (i32 step = 1; flag(r, i) != kEmpty; ++step) i = (i + step) & (buckets - 1);
    set_flag(r, i, kOccupied);
    keys(r)[i] = entry;
    r->occupied++;
  }
}

}  // namespace

namespace detail {

Cell* small_get(addr_t t, const Cell* key, i32 op) {
  Cell k = *key;
  if (any_word_q(type_of(&k))) cell::set_type(&k, TYPE_SET_WORD);
  const HashtableRecord* r = rec(t);
  return small_search(data_cells(r), data_count(r) & ~1,
                      [&](const Cell* stored) { return same_key(t, stored, &k, op); });
}

Cell* small_put(addr_t t, Cell* key, i32* out) {
  HashtableRecord* r = rec(t);
  const i32 h = cell_index(r, key);
  Cell* const cells = data_cells(r);
  if (Cell* stored = put_match(t, cells, h, key)) return stored;
  r->size++;
  if (h / 2 < kSmallMapKeys) return key;
  make_hashed(t, h / 2 + 1, h + 2);
  if (out) *out = 2;
  return data_cells(rec(t)) + h;
}

void small_put_all(addr_t t, i32 index) {
  // Nothing allocates until the keys pass the small form: the record and cells stay put.
  HashtableRecord* const r = rec(t);
  Cell* const cells = data_cells(r);
  i32 count = data_count(r) & ~1;
  for (i32 i = index; i < count;) {
    Cell* key = cells + i;
    if (type_of(key) != TYPE_SET_WORD) normalise_key(key);
    if (const Cell* stored = put_match(t, cells, i, key)) {
      merge_map_pair(r, i, static_cast<i32>(stored - cells));
      count -= 2;
      continue;
    }
    r->size++;
    i += 2;
    if (i / 2 > kSmallMapKeys) {
      // past the small form: the keys so far get buckets, the rest goes the hashed road
      TableRoot keep(t);
      make_hashed(t, count / 2, i);
      put_all(t, i, 2);
      return;
    }
  }
}

}  // namespace detail

addr_t init_map(i32 n, const Cell* pairs) {
  const i32 cells = static_cast<i32>(memory::series_of(pairs->data2)->tail -
                                     memory::series_of(pairs->data2)->offset) /
                    static_cast<i32>(sizeof(Cell));
  if (n > kSmallMapKeys || cells > 2 * kSmallMapKeys || pairs->data1 != 0) {
    return init(n, pairs, hashtable_kind::map, 0);
  }
  Cell block = *pairs;
  const CellRoot keep_block(block);
  addr_t t = memory::alloc_bytes(kSmallMapRecordBytes);
  SeriesBuffer* s = memory::series_of(t);
  s->tail = s->offset + kSmallMapRecordBytes;
  HashtableRecord* r = rec(t);
  std::memset(r, 0, kSmallMapRecordBytes);
  r->kind = hashtable_kind::map;
  r->data = block.data2;
  small_put_all(t, 0);
  return t;
}

}  // namespace zel::low_hashtable
