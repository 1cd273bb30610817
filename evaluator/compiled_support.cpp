// Run-time refinement dispatch, refinement initialisation and the switch lookup.
#include "evaluator/compiled_support.h"

#include "datatypes/action_entries.h"
#include "datatypes/block.h"
#include "datatypes/constants.h"
#include "datatypes/logic.h"
#include "datatypes/natives.h"
#include "runtime/fire.h"
#include "runtime/stack.h"

namespace zel::actions {

namespace {

using R = const i32*;

// Each overload passes the first elements of the refinement array as separate integer arguments,
// r[0] first, as many as its call takes.
Cell* invoke(E0 e, R) { return e(); }
Cell* invoke(E1 e, R r) { return e(r[0]); }
Cell* invoke(E2 e, R r) { return e(r[0], r[1]); }
Cell* invoke(E3 e, R r) { return e(r[0], r[1], r[2]); }
Cell* invoke(E4 e, R r) { return e(r[0], r[1], r[2], r[3]); }
Cell* invoke(E5 e, R r) { return e(r[0], r[1], r[2], r[3], r[4]); }
Cell* invoke(E6 e, R r) { return e(r[0], r[1], r[2], r[3], r[4], r[5]); }
Cell* invoke(E7 e, R r) { return e(r[0], r[1], r[2], r[3], r[4], r[5], r[6]); }
Cell* invoke(E8 e, R r) { return e(r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7]); }
Cell* invoke(E9 e, R r) { return e(r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8]); }
Cell* invoke(E11 e, R r) {
  return e(r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8], r[9], r[10]);
}
// An entry of this type raises internal not-done instead of being called.
Cell* invoke(CompareEntry, R) { fire(ErrorCategory::internal, internal_error::not_done); }

template <class E>
void call_or_fail(E e, R r) {
  // A null table entry raises not-done before any call; the entry's returned cell is dropped.
  if (e == nullptr) fire(ErrorCategory::internal, internal_error::not_done);
  invoke(e, r);
}

}  // namespace

void call_entry(i32 index, const i32* refinements) {
  i32 id = 0;
// Each entry listed by ZEL_ACTION_ENTRIES bumps id in list order, so index picks the entry at that
// 1-based position; index 3 calls the third.
#define ZEL_CALL_ENTRY(name, type)               \
  if (++id == index) {                           \
    if (id == 8) break;                          \
    return call_or_fail(table.name, refinements); \
  }
  // The do/while(false) gives the id-8 break a target, which falls through to the not-done raise,
  // as does any index matching no entry.
  do {
    ZEL_ACTION_ENTRIES(ZEL_CALL_ENTRY)
  } while (false);
#undef ZEL_CALL_ENTRY
  fire(ErrorCategory::internal, internal_error::not_done);
}

void call_with_refinements(i32 index, bool native, i32 refinement_count,
                           const RefinementUse* uses, i32 uses_count) {
  // Every slot starts at -1, so a refinement absent from uses reads as not given.
  i32 refinements[16];
  for (i32& r : refinements) r = -1;
  if (refinement_count > 16) fire(ErrorCategory::internal, internal_error::not_done);
  for (i32 i = 0; i < uses_count; ++i) {
    const RefinementUse& u = uses[i];
    // A truthy refinement stores its first argument index at its 1-based position: position 2 with
    // first 5 sets refinements[1] to 5.
    if (!logic::false_value_q(u.value)) {
      refinements[u.position - 1] = u.first;
    } else {
      // A falsy refinement leaves its slot at -1 and clears its count argument cells to none!.
      for (i32 k = 0; k < u.count; ++k) *stack::argument(u.first + k) = constants::none_value;
    }
  }
  if (native) natives::entry(index)(true, refinements);
  else call_entry(index, refinements);
}

}  // namespace zel::actions

namespace zel::natives {

Cell* switch_find(bool push, bool to_block) {
  Cell* value = stack::argument(0);
  Cell* cases = stack::argument(1);
  const Cell* found = &constants::none_value;
  if (type_of(value) != TYPE_BLOCK) {
    Cell* head = block::head_cell(cases);
    Cell* tail = block::tail_cell(cases);
    const i32 step = push ? 1 : 2;
    // With two-cell steps only the first cell of each pair is tried, so values are never matched.
    for (Cell* c = head; c < tail; c += step) {
      if (type_of(c) != type_of(value) || !actions::compare(c, value, actions::EQUAL)) continue;
      if (to_block) {
        Cell* b = c + 1;
        while (b < tail && type_of(b) != TYPE_BLOCK) ++b;
        found = b < tail ? b : &constants::none_value;
      } else {
        found = c + 1 < tail ? c + 1 : c;
      }
      break;
    }
  }
  if (push) return stack::push(found);
  return stack::set_last(found);
}

}  // namespace zel::natives

namespace zel::function {

void init_refinement(const Cell* value, i32 index, i32 n) {
  Cell* slot = stack::argument(index);
  // The slot cell itself is untouched on the falsy path; only the n cells after it become none!.
  if (!logic::false_value_q(value)) {
    slot->data1 = 1;
    return;
  }
  for (i32 k = 1; k <= n; ++k) slot[k] = constants::none_value;
}

}  // namespace zel::function
