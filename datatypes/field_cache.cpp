// The field index cache of object path access (see field_cache.h).
#include "datatypes/field_cache.h"

#include "datatypes/context.h"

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

bool valid_q(const Entry& e, addr_t context, i32 symbol) {
  if (e.context != context || e.symbol != symbol || e.index < 0) return false;
  if (e.index >= context::word_count(context)) return false;
  const Cell* word = context::get_word_at(context, e.index);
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
