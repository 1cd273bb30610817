// The natives table itself: its slots, their registration and the entry of an empty slot. The
// table lives with the datatypes, which name natives by index; the evaluator fills it at start-up.
#include "datatypes/natives.h"

#include "runtime/fire.h"

namespace zel::natives {

Table table{};

void unavailable(bool, const i32*) { fire(ErrorCategory::internal, internal_error::not_done); }

void register_(i32 count, const Entry* entries) {
  for (i32 i = 0; i < count && table.next_free <= kTableSize; ++i) {
    table.entries[table.next_free - 1] = entries[i];
    ++table.next_free;
  }
}

Entry entry(i32 index) {
  if (index < 1 || index > kTableSize) return unavailable;
  const Entry e = table.entries[index - 1];
  return e ? e : unavailable;
}

}  // namespace zel::natives
