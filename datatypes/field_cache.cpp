// The field index cache of object path access: its entries and the lookup on a miss (see
// field_cache.h).
#include "datatypes/field_cache.h"

#include "datatypes/context.h"
#include "runtime/hashtable.h"

namespace zel::field_cache {

namespace detail {

Entry entries[kEntries];

namespace {

// Fills the entry for index i of a heap context; null, filling nothing, for a stack context.
const Entry* fill(addr_t context, i32 symbol, i32 i) {
  const Cell* c = context::cell(context);
  if (c->header & context::kOnStack) return nullptr;
  const u32 words = low_hashtable::record(c->data1)->data;
  Entry& e = slot(context, symbol);
  e = Entry{context, symbol, i, collector::state.epoch, c->data2, words};
  return &e;
}

}  // namespace

i32 find_slow(addr_t context, i32 symbol) {
  const i32 i = context::find_word(context, symbol, true);
  if (i >= 0) fill(context, symbol, i);
  return i;
}

const Entry* entry_slow(addr_t context, i32 symbol) {
  const i32 i = context::find_word(context, symbol, true);
  return i < 0 ? nullptr : fill(context, symbol, i);
}

}  // namespace detail

}  // namespace zel::field_cache
