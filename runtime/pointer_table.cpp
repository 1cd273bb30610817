// Pointer-keyed hashtables (kinds 3 and 4): records of a key cell and value cells in the data
// series, lookups by key identity, lazy rehash after node evacuation, growth, and the owners
// sweep.
#include "runtime/pointer_table.h"

#include <algorithm>

#include "runtime/collector.h"
#include "runtime/hashtable_internal.h"
#include "runtime/invariant.h"
#include "runtime/murmur.h"
#include "runtime/roots.h"
#include "runtime/series.h"

namespace zel::low_hashtable {

using namespace detail;

namespace {

constexpr u32 kRecordInUse = TYPE_UNSET;

i32 record_bytes(const HashtableRecord* r) { return static_cast<i32>(r->indexes); }

Cell* record_at(const HashtableRecord* r, i32 offset) {
  return arena::as<Cell>(memory::series_of(r->data)->offset + static_cast<u32>(offset));
}

i32 records_end(const HashtableRecord* r) {
  const SeriesBuffer* s = memory::series_of(r->data);
  return static_cast<i32>(s->tail - s->offset);
}

void claim(const HashtableRecord* r, i32 offset, u32 key) {
  Cell* c = record_at(r, offset);
  c->data1 = key;
  for (i32 i = 0; i < record_bytes(r) / static_cast<i32>(sizeof(Cell)); ++i) c[i].header = kRecordInUse;
}

struct Probe {
  i32 found = -1;    // bucket holding the key
  i32 deleted = -1;  // last deleted bucket met
  i32 empty = -1;    // empty bucket that ended the sequence
};

Probe probe(const HashtableRecord* r, u32 key) {
  Probe p;
  const i32 mask = r->buckets - 1;
  i32 i = static_cast<i32>(hash::mix_int(key)) & mask;
  for (i32 step = 1; step <= r->buckets; ++step) {
    const u32 f = flag(r, i);
    if (f == kEmpty) {
      p.empty = i;
      return p;
    }
    if (f == kDeleted) p.deleted = i;
    else if (record_at(r, keys(r)[i])->data1 == key) {
      p.found = i;
      return p;
    }
    i = (i + step) & mask;
  }
  return p;
}

// The first empty bucket of the key's sequence (the table has one: occupied < buckets).
i32 first_empty(const HashtableRecord* r, u32 key) {
  const i32 mask = r->buckets - 1;
  i32 i = static_cast<i32>(hash::mix_int(key)) & mask;
  for (i32 step = 1; flag(r, i) != kEmpty; ++step) i = (i + step) & mask;
  return i;
}

// Makes room for one more record at the data tail. The allocation may run the collector, which
// may move nodes (keys among them): callers probe only afterwards.
void reserve_record(addr_t t) {
  const SeriesBuffer* s = memory::series_of(rec(t)->data);
  const addr_t b = memory::buffer_of(rec(t)->data);
  if (s->tail + static_cast<u32>(record_bytes(rec(t))) <= memory::data_end(b)) return;
  memory::expand_series_copy(b, 2 * std::max(s->size, record_bytes(rec(t))));
}

// Appends a new record for the key in bucket b; answers its offset. Room was reserved, so
// nothing here allocates.
i32 append_record(addr_t t, i32 b, u32 key) {
  const addr_t at = series::alloc_tail_bytes(memory::buffer_of(rec(t)->data), record_bytes(rec(t)));
  HashtableRecord* r = rec(t);
  const i32 offset = static_cast<i32>(at - memory::series_of(r->data)->offset);
  claim(r, offset, key);
  keys(r)[b] = offset;
  set_flag(r, b, kOccupied);
  r->occupied++;
  ZEL_ASSERT(r->occupied < r->buckets);
  r->size++;
  return offset;
}

void renew_stamp(HashtableRecord* r) { r->stamp = collector::state.stats.nodes_cycles + 1; }

void remove_bucket(HashtableRecord* r, i32 b) {
  Cell* key = record_at(r, keys(r)[b]);
  set_flag(r, b, kDeleted);
  r->size--;
  key->header = 0;
}

}  // namespace

bool detail::stale_q(const HashtableRecord* r) {
  return r->stamp != 0 && r->stamp != collector::state.stats.nodes_cycles + 1 &&
         !collector::collecting_q();
}

void refresh(addr_t t) {
  HashtableRecord* r = rec(t);
  if (!stale_q(r)) return;
  if (!pointer_kind_q(r->kind)) {
    rebuild(t, data_count(r) / (r->kind == hashtable_kind::map ? 2 : 1));
    return;
  }
  clear_flags(r);
  r->size = 0;
  r->occupied = 0;
  for (i32 offset = 0; offset < records_end(r); offset += record_bytes(r)) {
    const Cell* key = record_at(r, offset);
    if (key->header != kRecordInUse) continue;
    const i32 b = first_empty(r, key->data1);
    keys(r)[b] = offset;
    set_flag(r, b, kOccupied);
    r->size++;
    r->occupied++;
  }
  renew_stamp(r);
}

Cell* put_key(addr_t t, u32 key) {
  TableRoot keep(t);
  // The key is a node: the allocations below may move it.
  const NodeRoot keep_key(key);
  refresh(t);
  if (rec(t)->occupied >= rec(t)->upper_bound) rebuild_records(t, growth_target(rec(t)));
  reserve_record(t);
  refresh(t);
  HashtableRecord* r = rec(t);
  const Probe p = probe(r, key);
  i32 offset;
  if (p.found >= 0) {
    offset = keys(r)[p.found];
    claim(r, offset, key);
  } else if (p.deleted >= 0) {
    offset = keys(r)[p.deleted];
    claim(r, offset, key);
    set_flag(r, p.deleted, kOccupied);
    r->size++;
  } else {
    offset = append_record(t, p.empty, key);
  }
  return record_at(rec(t), offset) + 1;
}

Cell* get_key(addr_t t, u32 key) {
  refresh(t);
  const HashtableRecord* r = rec(t);
  const Probe p = probe(r, key);
  return p.found < 0 ? nullptr : record_at(r, keys(r)[p.found]) + 1;
}

Cell* remove_key(addr_t t, u32 key) {
  refresh(t);
  HashtableRecord* r = rec(t);
  const Probe p = probe(r, key);
  if (p.found < 0) return nullptr;
  Cell* values = record_at(r, keys(r)[p.found]) + 1;
  remove_bucket(r, p.found);
  return values;
}

void rebuild_records(addr_t t, i32 n) {
  TableRoot keep(t);
  const bool compacting = collector::state.compact_node_frames;
  collector::state.compact_node_frames = false;
  const i32 p = next_pow2(n);
  size_arrays(t, std::max(p, 4), static_cast<i32>(p * kLoadFactor + 0.5));
  // Room for every live record, so that nothing allocates while records are copied: the old
  // series' keys are not marked through the table once it holds the new one.
  const i32 record_cells = record_bytes(rec(t)) / static_cast<i32>(sizeof(Cell));
  const addr_t fresh = memory::alloc_cells(std::max(rec(t)->size, 1) * record_cells);
  HashtableRecord* r = rec(t);
  const addr_t old = r->data;
  r->data = fresh;
  r->size = 0;
  r->occupied = 0;
  const i32 bytes = record_bytes(r);
  const i32 end = static_cast<i32>(memory::series_of(old)->tail - memory::series_of(old)->offset);
  for (i32 offset = 0; offset < end; offset += bytes) {
    const Cell* from = arena::as<Cell>(memory::series_of(old)->offset + static_cast<u32>(offset));
    if (from->header != kRecordInUse) continue;
    const u32 key = from->data1;
    const i32 at = append_record(t, first_empty(rec(t), key), key);
    std::copy(from + 1, from + bytes / static_cast<i32>(sizeof(Cell)), record_at(rec(t), at) + 1);
  }
  renew_stamp(rec(t));
  collector::state.compact_node_frames = compacting;
}

void sweep_owners(addr_t t) {
  HashtableRecord* r = rec(t);
  const i32 bytes = record_bytes(r);
  const i32 value_cells = bytes / static_cast<i32>(sizeof(Cell)) - 1;
  auto marked = [](u32 node) { return collector::marked_q(node); };
  for (i32 offset = 0; offset < records_end(r); offset += bytes) {
    Cell* key = record_at(r, offset);
    if (key->header != kRecordInUse) continue;
    const Cell* owner = key + 2;
    const bool owner_dead = r->kind == hashtable_kind::owners && type_of(owner) == TYPE_OBJECT &&
                            !marked(owner->data1);
    if (!marked(key->data1) || owner_dead) {
      // A series that outlives its owner is no longer owned: left marked, it could never be
      // recorded for another owner again.
      if (owner_dead && marked(key->data1)) {
        memory::series_of(key->data1)->flags &= ~series_flag::owned;
      }
      const Probe p = probe(r, key->data1);
      if (p.found >= 0) remove_bucket(r, p.found);
      key->header = 0;
      key->data1 = 0;
      continue;
    }
    // A survivor: its references are all alive; visiting them forwards moved nodes.
    collector::mark_node(&key->data1);
    collector::mark_block(key + 1, key + 1 + value_cells);
  }
}

}  // namespace zel::low_hashtable
