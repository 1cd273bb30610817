// Collector marking of hashtables: the table's buffer (record and buckets), a hash!'s index
// array and chains, the data series with its cells, and the keys of pointer tables. The owners
// table holds its keys and values weakly: they are left to the owners sweep (pointer_table.cpp),
// which drops the records of dead series or dead owners and forwards the rest. A table still being
// made (guarded while its arrays are allocated) may have some nodes still 0.
//
// A marked record does not mean a marked table: a node guard on the table node (the memory
// manager keeps one on every buffer it copies or expands) marks the record as a plain byte
// series earlier in the cycle. So the record's own node slots are visited on every visit (a few
// idempotent marks); the walks over chains and record keys run when the record or the walked
// series is newly marked. On a large heap this may run on the marking worker as well as on the
// collecting thread, for one table on both: it only reads the table and marks through the
// collector's primitives.
#include "runtime/arrays.h"
#include "runtime/collector.h"
#include "runtime/hashtable_internal.h"

namespace zel::low_hashtable {

using namespace detail;

namespace {

void mark_chains(HashtableRecord* r, bool walk) {
  collector::mark_node(&r->indexes);
  walk = collector::mark_node(&r->chains) || walk;
  if (r->chains == 0 || !walk) return;  // 0: a table still being made
  u32* chains = arena::as<u32>(array::data(r->chains));
  for (i32 j = 0, n = array::length_q(r->chains); j < n; ++j) collector::queue_node(&chains[j]);
}

void mark_record_keys(HashtableRecord* r) {
  if (r->data == 0) return;  // a table still being made
  const SeriesBuffer* s = memory::series_of(r->data);
  for (addr_t a = s->offset; a < s->tail; a += r->indexes) {
    Cell* key = arena::as<Cell>(a);
    if (key->header == TYPE_UNSET) collector::queue_series(&key->data1);
  }
}

}  // namespace

void mark(u32* slot) {
  if (*slot == 0) return;
  // A table reached again (hash! values copied share one table) was forwarded and marked
  // already; revisiting its slots below only forwards them.
  const bool fresh = collector::mark_node(slot);
  HashtableRecord* r = rec(*slot);
  switch (r->kind) {
    case hashtable_kind::hash:
      mark_chains(r, fresh);
      break;
    case hashtable_kind::pointers:
      if (fresh || !collector::marked_q(r->data)) mark_record_keys(r);
      break;
    case hashtable_kind::owners:
      collector::mark_node(&r->data);
      return;
    default:
      break;
  }
  collector::queue_series(&r->data);
}

}  // namespace zel::low_hashtable
