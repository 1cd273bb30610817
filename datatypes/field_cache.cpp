// The field index cache of object path access: its entries and the lookup on a miss (see
// field_cache.h).
#include "datatypes/field_cache.h"

#include "datatypes/context.h"

namespace zel::field_cache {

namespace detail {

Entry entries[kEntries];

i32 find_slow(addr_t context, i32 symbol) {
  const i32 i = context::find_word(context, symbol, true);
  if (i >= 0) slot(context, symbol) = Entry{context, symbol, i, collector::state.stats.cycles};
  return i;
}

}  // namespace detail

void clear() {
  for (detail::Entry& e : detail::entries) e = detail::Entry{};
}

}  // namespace zel::field_cache
