// Tables keyed by pointers (node addresses): hashtables of kinds 3 and 4 whose data series holds
// fixed-size records, a key cell followed by v value cells, and the pointer map, a small
// open-addressing map in the tracked heap, outside the collector's reach.
//
// Record key cell: header 2 while the record is in use, 0 once removed; payload 1 the key. Bucket
// entries hold the record's byte offset in the data series.
//
// Node addresses change when the collector evacuates node frames: a table hashed by node
// addresses carries the collector's nodes-cycles count (+ 1) of its last hash as its stamp and
// rehashes lazily (`refresh`) when the count moved on; never during a collection.
#pragma once
#include "runtime/cell.h"

namespace zel::low_hashtable {

// Finds or adds the key's record; every cell of it gets header 2 (unset!) and the address of
// its first value cell is returned (valid until the next allocation). The key must be a live
// node: it is guarded across the allocations of the insertion, which may move it.
Cell* put_key(addr_t table, u32 key);
// The first value cell of the key's record, or null.
Cell* get_key(addr_t table, u32 key);
// Removes the key's record: its bucket is deleted and its key header 0. Answers its first value
// cell, or null when the key was not there.
Cell* remove_key(addr_t table, u32 key);
// Rehashes a table whose keys may have moved since its last hash.
void refresh(addr_t table);
// Grows a pointer table for n keys, copying the used records into a new data series.
void rebuild_records(addr_t table, i32 n);
// After marking: drops the records whose key buffer, or (owners table) whose owner object's
// context, was not marked (a live series of a dead owner loses its owned flag); survivors' node
// references are forwarded.
void sweep_owners(addr_t table);

}  // namespace zel::low_hashtable

namespace zel {

// The pointer map: six 32-bit words; flags and pairs are tracked-heap arrays.
struct PointerMap {
  i32 size;
  u32* flags;  // 2 bits per bucket, 2 empty, 1 deleted, 0 occupied
  u32* pairs;  // (key, value) per bucket
  i32 occupied;
  i32 buckets;
  i32 upper_bound;
};

namespace pointer_map {

PointerMap* make(i32 n);
void put(PointerMap* map, u32 key, u32 value);
// The address of the key's value, or null.
u32* get(PointerMap* map, u32 key);
void free(PointerMap* map);

}  // namespace pointer_map
}  // namespace zel
