// The hashtable: one open-addressing table for the whole runtime (the index of a hash! block,
// the keys of a map!, the symbol table and context word tables, and tables keyed by node
// addresses).
//
// A table does not hold keys: its buckets hold positions of cells in a data series (the hash! or
// map! block's own buffer, the symbol block, a context's word block; for pointer tables a series
// of fixed-size records, see pointer_table.h), so the data stays an ordinary series and the
// table can be rebuilt from it at any time. A table is referred to by the node of one buffer:
// the record, then the bucket flags, then the bucket entries; the data series (and a hash!'s
// index array and chain list) hang off the record by node.
//
// Invariants:
// - `buckets` is a power of two, at least 4; `occupied` (live plus deleted buckets) stays below
//   `buckets`, so every probe sequence meets an empty bucket.
//   ZEL_ASSERT (runtime/invariant.h) checks both where buckets are sized and claimed.
// - Buckets have two flag bits each: 2 empty, 1 deleted, 0 occupied.
// - Probing starts at hash & (buckets - 1) and steps 1, 2, 3 ... further (triangular).
// - A hash! key equal to an indexed one joins that bucket's chain (the bucket entry becomes -c
//   for chain c of the chain list); its index-array entry names the 1-based bucket.
// - The table's buffer ends with its entries: resizing replaces the buffer under the same node.
// - Anything that allocates may move every buffer: the record is refetched through the table
//   node after it.
// - A map! table made by init_map for a few keys takes the small form: `buckets` 0 and a buffer
//   of the record's first four fields only (most maps are small and live long; the buckets
//   would double their size). Its keys are found by a linear search over the pairs in block
//   order, which is the order a probe sequence meets keys equal but for letter case, so both
//   forms answer alike. It holds at most kSmallMapKeys pairs, removed ones included: the put
//   that would pass that lays the buckets out over the pairs, and the table keeps the hashed
//   form from then on. Only get, get_word_key, put, put_cell, put_all, delete_, clear, copy and
//   mark may be given a small table; nothing else is asked of a map! table.
#pragma once
#include "runtime/cell.h"

namespace zel {

// The first four fields are all a small map! table has (kSmallMapRecordBytes): see below.
struct HashtableRecord {
  i32 size;         // live keys
  i32 kind;
  u32 data;         // data series node
  i32 buckets;      // a power of two; 0 for a small map! table
  u32 indexes;      // hash!: index array node; pointer tables: bytes per record
  u32 chains;       // hash!: chain list node
  u32 flags;        // bucket flags (2 bits per bucket): byte offset from the record
  u32 keys;         // bucket entries (one 32-bit entry per bucket): byte offset from the record
  i32 occupied;     // buckets not empty (live plus deleted)
  i32 upper_bound;  // growth threshold on `occupied`
  u32 stamp;        // 0, or collector nodes-cycles + 1 at the last hash by node address
};
static_assert(sizeof(HashtableRecord) == 44);
inline constexpr i32 kSmallMapRecordBytes = 16;

namespace hashtable_kind {
inline constexpr i32 hash = 0;      // hash!: duplicates kept in chains
inline constexpr i32 map = 1;       // map!: keys compared strict-equal
inline constexpr i32 words = 2;     // symbol table and context word tables
inline constexpr i32 pointers = 3;  // keyed by pointer identity
inline constexpr i32 owners = 4;    // the series-ownership table
}  // namespace hashtable_kind

// Comparison operators of the generic comparison that the table uses.
namespace compare_op {
inline constexpr i32 equal = 0;
inline constexpr i32 strict_equal = 2;
}  // namespace compare_op

}  // namespace zel

namespace zel::low_hashtable {

// Services of the datatypes that the table relies on for hash! and map! keys: the generic
// comparison (true when the relation `op` holds; it must not allocate series, since probes hold
// raw cell addresses across it) and the normalisation of a new map! key (given the key's raw
// cell in the data series, so it must not allocate either). The actions module and the map!
// datatype install them at start-up.
using CompareFn = bool (*)(const Cell* a, const Cell* b, i32 op);
using NormaliseKeyFn = void (*)(Cell* key);
void set_compare(CompareFn fn);
void set_normalise_key(NormaliseKeyFn fn);

// The record of a table; valid until the next allocation.
HashtableRecord* record(addr_t table);

// A new table for n keys. `source` is a block cell whose cells become the data (indexed from
// its head), or null or none! for a fresh data series. Kinds 3-4 take `argument` as the number
// of value cells per record; kind 2 with argument 2 takes a context! cell as `source` and copies
// its word table.
addr_t init(i32 n, const Cell* source, i32 kind, i32 argument);
// A map! table over the pairs of `pairs` (a block cell at its head), sized for n keys: the small
// form when n and the pairs are at most kSmallMapKeys (keys normalised and equal ones merged as
// put_all does), else init's.
inline constexpr i32 kSmallMapKeys = 8;
addr_t init_map(i32 n, const Cell* pairs);

// Inserts a key cell of the data series and answers it (for map! and word tables, the equal key
// already there when there is one). `*out` (when given) becomes 2 when the table was rebuilt,
// the key being then already in.
Cell* put(addr_t table, Cell* key);
Cell* put_cell(addr_t table, Cell* key, i32* out);
// Inserts the data cells from `index` to the tail with the given step (2 for map! pairs).
void put_all(addr_t table, i32 index, i32 step);

// The key cell equal to `key` under `op`, or null. A table holding keys hashed by node address
// is rehashed first when the collector moved nodes since its last hash (see `refresh`); that
// rehash allocates, so callers refetch raw addresses into the data afterwards. For hash!, `head`
// and `skip` restrict the candidates to positions head + k x skip (forward), and `last` /
// `reverse` pick the last one at or after head / the last one before head.
Cell* get(addr_t table, Cell* key, i32 head, i32 skip, i32 op, bool last, bool reverse);
// The key cell of a map! table equal to a word of symbol `symbol` (its keys being set-words,
// any word type looks the same up): what `get` answers for such a key, comparing names by
// spelling when strict?, else in any letter case. Answers false, having looked at nothing, when
// the table must be rehashed first (which only `get` does, since it allocates); else true with
// *found the key cell (a raw address) or null. Allocates nothing.
bool get_word_key(addr_t table, i32 symbol, bool strict, Cell** found);
// Resumes a search after its last match: `*position` is the bucket of that match (-1 starts a
// new search), `*probes` the probe step reached; `start` is the sequence's first bucket. A new
// search rehashes a stale table first, as `get` does (the key is read once, before it); a
// search under way does not, so it must not be interleaved with lookups that may rehash.
Cell* get_next(addr_t table, Cell* key, i32* position, i32 start, i32* probes);

void delete_(addr_t table, Cell* key);
void delete_range(addr_t table, i32 index, i32 n);
void clear(addr_t table);
// A copy of the table indexing `data` (a node of a series laid out as the source's data).
addr_t copy(addr_t table, addr_t data);
void resize(addr_t table, i32 n);
void rebuild(addr_t table, i32 n);
// Adds `delta` to the stored positions of `count` hash! keys from `index`; with `shift` also
// moves their index-array entries. Answers 1 (having done nothing) above 30000 keys: the caller
// then rebuilds the table.
i32 move_indexes(addr_t table, i32 delta, i32 index, i32 count, bool shift);
// After the `move` action moved `count` cells of a hash! block so that the cells that were at
// `from` now start at `to`, the cells passed over shifting the other way.
void move(addr_t table, i32 to, i32 from, i32 count);
void no_op(addr_t table);

// Collector marking of a table, given the address of the node slot that holds it.
void mark(u32* slot);

}  // namespace zel::low_hashtable
