// Shared helpers of the hashtable's units: record and array access, bucket flags, sizing, key
// hashing and comparison, and the guard that keeps a table alive across an allocation.
#pragma once
#include <cstring>

#include "runtime/error_ids.h"
#include "runtime/fire.h"
#include "runtime/hashtable.h"
#include "runtime/memory.h"

namespace zel::low_hashtable::detail {

inline constexpr u32 kOccupied = 0;
inline constexpr u32 kDeleted = 1;
inline constexpr u32 kEmpty = 2;
inline constexpr double kLoadFactor = 0.77;

inline HashtableRecord* rec(addr_t t) {
  return arena::as<HashtableRecord>(memory::series_of(t)->offset);
}
// The bucket flags start at this byte offset of the table's buffer, right after the record.
inline constexpr u32 kArraysAt = sizeof(HashtableRecord);
static_assert(kArraysAt % 4 == 0);

// Bytes of the flags array of a table of `buckets` buckets (whole 32-bit words).
inline u32 flag_bytes(i32 buckets) { return buckets < 16 ? 4 : static_cast<u32>(buckets) / 4; }
// Bytes of a table's buffer: record, flags and entries. A table past the largest buffer (2^29
// buckets and up) is out of memory, before its size can wrap.
inline u32 table_bytes(i32 buckets) {
  const u64 bytes = u64{kArraysAt} + flag_bytes(buckets) + 4 * static_cast<u64>(buckets);
  if (bytes > 0x7FFFFFF0u) fire(ErrorCategory::internal, internal_error::no_memory);
  return static_cast<u32>(bytes);
}

inline u8* at_offset(const HashtableRecord* r, u32 offset) {
  return const_cast<u8*>(reinterpret_cast<const u8*>(r)) + offset;
}
inline u32* flag_words(const HashtableRecord* r) {
  return reinterpret_cast<u32*>(at_offset(r, r->flags));
}
inline u32 flag(const HashtableRecord* r, i32 b) {
  return (flag_words(r)[b >> 4] >> ((b & 15) * 2)) & 3;
}
inline void set_flag(const HashtableRecord* r, i32 b, u32 value) {
  u32& w = flag_words(r)[b >> 4];
  const int shift = (b & 15) * 2;
  w = (w & ~(3u << shift)) | (value << shift);
}
// Every bucket empty.
inline void clear_flags(const HashtableRecord* r) {
  std::memset(flag_words(r), 0xAA, flag_bytes(r->buckets));
}
inline i32* keys(const HashtableRecord* r) { return reinterpret_cast<i32*>(at_offset(r, r->keys)); }
inline Cell* data_cells(const HashtableRecord* r) {
  return arena::as<Cell>(memory::series_of(r->data)->offset);
}
inline i32 data_count(const HashtableRecord* r) {
  const SeriesBuffer* s = memory::series_of(r->data);
  return static_cast<i32>((s->tail - s->offset) / sizeof(Cell));
}
inline i32 cell_index(const HashtableRecord* r, const Cell* c) {
  return static_cast<i32>((arena::address_of(c) - memory::series_of(r->data)->offset) / sizeof(Cell));
}
inline bool pointer_kind_q(i32 kind) {
  return kind == hashtable_kind::pointers || kind == hashtable_kind::owners;
}

// Whether a table hashed by node addresses must be rehashed before use: the collector moved
// nodes since its last hash, and no collection is running.
bool stale_q(const HashtableRecord* r);

// The next power of two at or above n (1 for n <= 1).
i32 next_pow2(i64 n);
// Lays the table's buffer out for a bucket count (replacing the buffer when it is too small),
// every bucket empty and every entry 0, and sets buckets and upper bound.
void size_arrays(addr_t table, i32 buckets, i32 upper_bound);

// The hash of what a bucket entry names: the data cell (the first key of a chain), or the key
// pointer of a record in pointer tables.
u32 entry_hash(const HashtableRecord* r, i32 entry);
// The data cell of a bucket entry (a chain's first key).
Cell* entry_cell(const HashtableRecord* r, i32 entry);
// Key equality of the table's kind: an equal type id, then the generic comparison (words in
// word tables compare by symbol id).
bool keys_equal(addr_t table, const Cell* stored, const Cell* key, i32 op);
// Growth target when `occupied` reached the upper bound.
i32 growth_target(const HashtableRecord* r);

// Normalises a new map! key through the installed service (nothing when none is installed).
void normalise_key(Cell* key);

// A map! pair at data index i whose key is already in at index `at`: that key takes the pair's
// value and the pair goes.
void merge_map_pair(const HashtableRecord* r, i32 i, i32 at);

// The small form of a map! table (hashtable_small_map.cpp; the word-key search is in
// hashtable_small_map.h): get, put_cell and put_all over a table whose `buckets` is 0.
inline bool small_q(const HashtableRecord* r) { return r->buckets == 0; }
Cell* small_get(addr_t table, const Cell* key, i32 op);
Cell* small_put(addr_t table, Cell* key, i32* out);
void small_put_all(addr_t table, i32 index);

// hash! units.
void chain_add(addr_t table, i32 bucket, i32 index);
// The index array of a hash!: the 1-based bucket of the key at a data index, -1 for none.
void index_set(addr_t table, i32 index, i32 bucket);
i32 index_get(const HashtableRecord* r, i32 index);
// Takes the hash! key at a data index out of its bucket (or chain); size - 1.
void unindex(addr_t table, i32 index);

// Keeps a table (record, arrays and data) alive and its node variable current across
// allocations; guards nest like scopes.
class TableRoot {
 public:
  explicit TableRoot(addr_t& table);
  ~TableRoot();
  TableRoot(const TableRoot&) = delete;
  TableRoot& operator=(const TableRoot&) = delete;

  addr_t* slot() const { return slot_; }
  const TableRoot* below() const { return below_; }
  static const TableRoot* top();

 private:
  addr_t* slot_;
  TableRoot* below_;
};

}  // namespace zel::low_hashtable::detail
