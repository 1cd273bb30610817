// Hashtable support: sizing, fresh arrays, entry hashing, key comparison, the installed
// comparison services and the table guards.

#include "runtime/collector.h"
#include "runtime/hashtable_internal.h"
#include "runtime/invariant.h"
#include "runtime/murmur.h"
#include "runtime/runtime_errors.h"
#include "runtime/symbols.h"
#include "runtime/value_hash.h"

namespace zel::low_hashtable {

namespace {

CompareFn compare_fn = nullptr;
NormaliseKeyFn normalise_fn = nullptr;

// Top of a stack of TableRoot guards linked through `below_`; null when no guard is alive.
detail::TableRoot* guards = nullptr;
bool guard_marker_registered = false;

void mark_guarded_tables();

}  // namespace

void set_compare(CompareFn fn) { compare_fn = fn; }
void set_normalise_key(NormaliseKeyFn fn) { normalise_fn = fn; }

HashtableRecord* record(addr_t table) { return detail::rec(table); }

namespace detail {

// Smallest power of two not below `n`, 1 for any `n` up to 1: 5 gives 8, 8 gives 8.
i32 next_pow2(i64 n) {
  i64 p = 1;
  while (p < n) p <<= 1;
  return static_cast<i32>(p);
}

// Buckets must be a power of two, at least 4, and above `upper_bound`; the buffer is reused when
// already large enough.
void size_arrays(addr_t table, i32 buckets, i32 upper_bound) {
  ZEL_ASSERT(buckets >= 4 && (buckets & (buckets - 1)) == 0 && upper_bound < buckets);
  const u32 bytes = table_bytes(buckets);
  addr_t b = memory::buffer_of(table);
  if (static_cast<u32>(memory::buffer(b)->size) < bytes) {
    // Growing the buffer may run the collector, so the table slot stays marked while
    // `expand_series_copy` allocates.
    TableRoot keep(table);
    b = memory::expand_series_copy(b, static_cast<i32>(bytes));
  }
  SeriesBuffer* s = memory::buffer(b);
  // The tail is set to the exact array bytes, so a reused larger buffer is trimmed back to the new
  // layout.
  s->tail = s->offset + bytes;
  HashtableRecord* r = rec(table);
  r->flags = kArraysAt;
  r->keys = kArraysAt + flag_bytes(buckets);
  r->buckets = buckets;
  r->upper_bound = upper_bound;
  clear_flags(r);
  std::memset(keys(r), 0, 4 * static_cast<size_t>(buckets));
}

Cell* entry_cell(const HashtableRecord* r, i32 entry) {
  if (entry < 0) {
    // A negative entry names a chain: -1 reads the first word of the chains series, whose series
    // starts with the real entry index.
    const addr_t chain = arena::word(memory::series_of(r->chains)->offset + 4 * static_cast<u32>(-entry - 1));
    entry = *arena::as<i32>(memory::series_of(chain)->offset);
  }
  return data_cells(r) + entry;
}

u32 entry_hash(const HashtableRecord* r, i32 entry) {
  if (pointer_kind_q(r->kind)) {
    const Cell* key = arena::as<Cell>(memory::series_of(r->data)->offset + static_cast<u32>(entry));
    return hash::mix_int(key->data1);
  }
  return hash::hash_value(entry_cell(r, entry), false);
}

// The types must match before anything else; tables of kind words then compare only the symbol in
// `data2`.
bool keys_equal(addr_t table, const Cell* stored, const Cell* key, i32 op) {
  const u32 type = type_of(key);
  if (type_of(stored) != type) return false;
  if (rec(table)->kind == hashtable_kind::words) return stored->data2 == key->data2;
  // Words of one type compare as the generic comparison compares them: strictly by spelling,
  // else by name in any letter case.
  if (type >= TYPE_WORD && type <= TYPE_GET_WORD) {
    const i32 a = static_cast<i32>(stored->data2);
    const i32 b = static_cast<i32>(key->data2);
    if (op == compare_op::strict_equal) return a == b;
    if (op == compare_op::equal) return symbol_table::resolve(a) == symbol_table::resolve(b);
  }
  // Any other pair needs the installed comparison; with none installed this raises an assertion
  // error.
  if (!compare_fn) runtime::error(runtime::kErrorAssertion, reinterpret_cast<std::uintptr_t>(&keys_equal));
  return compare_fn(stored, key, op);
}

i32 growth_target(const HashtableRecord* r) {
  if (r->kind == hashtable_kind::map) return r->buckets + 1;
  // Non-map tables step down when under half full: 16 buckets with 5 entries gives 15, with 8
  // entries gives 17.
  return r->buckets > 2 * r->size ? r->buckets - 1 : r->buckets + 1;
}

// Guards must be destroyed in reverse order of construction, because the destructor simply
// restores the previous top.
TableRoot::TableRoot(addr_t& table) : slot_(&table), below_(guards) {
  if (!guard_marker_registered) {
    collector::register_(mark_guarded_tables);
    guard_marker_registered = true;
  }
  guards = this;
}

TableRoot::~TableRoot() { guards = below_; }

const TableRoot* TableRoot::top() { return guards; }

void normalise_key(Cell* key) {
  if (normalise_fn) normalise_fn(key);
}

}  // namespace detail

namespace {

void mark_guarded_tables() {
  // Each slot is read at collection time, so the table's current address is the one marked.
  for (const detail::TableRoot* g = detail::TableRoot::top(); g; g = g->below()) mark(g->slot());
}

}  // namespace

}  // namespace zel::low_hashtable
