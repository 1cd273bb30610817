// Hashes of values, as the hashtable's buckets are chosen for hash! and map! keys: by type, from
// the cell's payload, the series it names or its symbol, so that values equal under the
// table's comparison hash alike (case-insensitively unless asked otherwise).
#pragma once
#include "runtime/cell.h"

namespace zel::hash {

// MurmurHash3 over the codepoints of a string value from its head to its tail, one 32-bit block
// per codepoint whatever the unit width; each codepoint is upper-cased first unless
// `case_sensitive`. A buffer unit other than 1, 2 or 4 is a runtime fault.
u32 hash_string(const Cell* string, bool case_sensitive);

// The hash of any value (types without a hash give 0).
u32 hash_value(const Cell* value, bool case_sensitive);

// True for the types whose hash depends on node addresses (the series position, the context):
// a table holding such keys must rehash after the collector moved nodes.
bool hashed_by_node_q(u32 type);

}  // namespace zel::hash
