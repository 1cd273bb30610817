// The View engine's routines: `event?`, `send-event-os` (the terminal has no OS event queue, so
// it never posts), `find-flag?`, the test of a face's `flags` facet for one flag word, and
// `make-null-handle`, the handle of value 0 that stands for "no parent widget".
#include "boot/routines/routine_tables.h"
#include "datatypes/block.h"
#include "datatypes/constants.h"
#include "datatypes/handle.h"
#include "runtime/stack.h"
#include "runtime/symbols.h"

namespace zel::routines {

namespace {

void answer(bool v) { stack::set_last(v ? &constants::true_value : &constants::false_value); }

void event_q() { answer(type_of(stack::arguments()) == TYPE_EVENT); }

void send_event_os() { answer(false); }

void make_null_handle() { handle::box(0, handle::null); }

bool same_symbol_q(const Cell* word, const Cell* flag) {
  return symbol_table::resolve(static_cast<i32>(word->data2)) ==
         symbol_table::resolve(static_cast<i32>(flag->data2));
}

// Arguments: the facet (any value) and the flag (a word). True when the facet is that word, or
// a block holding it as a word or lit-word, compared by symbol.
void find_flag_q() {
  Cell* args = stack::arguments();
  const Cell* flag = &args[1];
  const Cell facet = args[0];
  if (type_of(&facet) == TYPE_WORD) return answer(same_symbol_q(&facet, flag));
  if (type_of(&facet) != TYPE_BLOCK) return answer(false);
  const i32 head = static_cast<i32>(facet.data1);
  const i32 n = block::length_from_head(&facet);
  for (i32 i = 0; i < n; ++i) {
    const Cell* v = block::abs_cell_at(&facet, head + i);
    const u32 t = type_of(v);
    if ((t == TYPE_WORD || t == TYPE_LIT_WORD) && same_symbol_q(v, flag)) return answer(true);
  }
  answer(false);
}

constexpr Entry kView[] = {
    {"event?", &event_q},
    {"send-event-os", &send_event_os},
    {"find-flag?", &find_flag_q},
    {"make-null-handle", &make_null_handle},
};

}  // namespace

std::span<const Entry> view_table() { return kView; }

}  // namespace zel::routines
