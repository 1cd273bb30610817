// The field index cache of object path access: its entries and the lookup on a miss (see
// field_cache.h).
#include "datatypes/field_cache.h"

#include "datatypes/context.h"

namespace zel::field_cache::detail {

Entry entries[kEntries];

i32 find_slow(addr_t context, i32 symbol) {
  const i32 i = context::find_word(context, symbol, true);
  if (i >= 0) slot(context, symbol) = Entry{context, symbol, i};
  return i;
}

Cell* word_slow(addr_t context, i32 symbol) {
  const i32 i = find_slow(context, symbol);
  return i < 0 ? nullptr : context::get_word_at(context, i);
}

}  // namespace zel::field_cache::detail
