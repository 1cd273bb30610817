// Collector marking of hashtables: the record, its arrays, the hash! chains, the data series
// with its cells, and the keys of pointer tables. The owners table holds its keys and values
// weakly: they are left to the owners sweep (pointer_table.cpp), which drops the records of
// dead series or dead owners and forwards the rest. A table still being made (guarded while its
// arrays are allocated) may have some nodes still 0.
#include "runtime/arrays.h"
#include "runtime/collector.h"
#include "runtime/hashtable_internal.h"

namespace zel::low_hashtable {

using namespace detail;

namespace {

void mark_chains(HashtableRecord* r) {
  collector::mark_node(&r->indexes);
  collector::mark_node(&r->chains);
  if (r->chains == 0) return;  // a table still being made
  u32* chains = arena::as<u32>(array::data(r->chains));
  for (i32 j = 0, n = array::length_q(r->chains); j < n; ++j) collector::mark_node(&chains[j]);
}

void mark_record_keys(HashtableRecord* r) {
  if (r->data == 0) return;  // a table still being made
  const SeriesBuffer* s = memory::series_of(r->data);
  for (addr_t a = s->offset; a < s->tail; a += r->indexes) {
    Cell* key = arena::as<Cell>(a);
    if (key->header == TYPE_UNSET) collector::mark_series(&key->data1);
  }
}

}  // namespace

void mark(u32* slot) {
  // A table reached again (hash! values copied share one table) was forwarded and marked already.
  if (*slot == 0 || !collector::mark_node(slot)) return;
  HashtableRecord* r = rec(*slot);
  collector::mark_node(&r->flags);
  collector::mark_node(&r->keys);
  switch (r->kind) {
    case hashtable_kind::hash:
      mark_chains(r);
      break;
    case hashtable_kind::pointers:
      mark_record_keys(r);
      break;
    case hashtable_kind::owners:
      collector::mark_node(&r->data);
      return;
    default:
      break;
  }
  collector::mark_series(&r->data);
}

}  // namespace zel::low_hashtable
