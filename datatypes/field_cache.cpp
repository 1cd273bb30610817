// The field index cache of object path access (see field_cache.h).
#include "datatypes/field_cache.h"

#include "datatypes/context.h"
#include "runtime/hashtable.h"
#include "runtime/memory.h"

namespace zel::field_cache {

namespace {

struct Entry {
  addr_t context = 0;
  i32 symbol = 0;
  i32 index = -1;
};

constexpr u32 kEntries = 256;
Entry entries[kEntries];

Entry& slot(addr_t context, i32 symbol) {
  return entries[((context >> 4) ^ (static_cast<u32>(symbol) * 0x9E3779B1u >> 24)) % kEntries];
}

// The word table is reached once (context cell, table record, word block) for both the bound
// and the word: this check runs on every cached field access.
bool valid_q(const Entry& e, addr_t context, i32 symbol) {
  if (e.context != context || e.symbol != symbol || e.index < 0) return false;
  const addr_t table = arena::as<Cell>(memory::series_of(context)->offset)->data1;
  const SeriesBuffer* words = memory::series_of(low_hashtable::record(table)->data);
  const Cell* word = arena::as<Cell>(words->offset) + e.index;
  if (arena::address_of(word) >= words->tail) return false;
  return static_cast<i32>(word->data2) == symbol && static_cast<i32>(word->data3) == e.index;
}

}  // namespace

i32 find(addr_t context, i32 symbol) {
  Entry& e = slot(context, symbol);
  if (valid_q(e, context, symbol)) return e.index;
  const i32 i = context::find_word(context, symbol, true);
  if (i >= 0) e = Entry{context, symbol, i};
  return i;
}

}  // namespace zel::field_cache
