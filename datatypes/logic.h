// unset!, none! and logic!: the three smallest datatypes and the truth rule (only none and
// false are false; unset counts as true unless checked).
#pragma once
#include "runtime/cell.h"

namespace zel::unset {
Cell* push_last();
Cell* make_in(Cell* block);
Cell* push();
void init();
}  // namespace zel::unset

namespace zel::none {
Cell* push_last();
Cell* make_in(Cell* block);
Cell* push();
void init();
}  // namespace zel::none

namespace zel::logic {

inline bool false_value_q(const Cell* v) {
  return type_of(v) == TYPE_NONE || (type_of(v) == TYPE_LOGIC && v->data1 != 1);
}

Cell* box(bool v);
Cell* make_in(Cell* block, bool v);
Cell* push(bool v);
inline u32 get(const Cell* c) { return c->data1; }

// Truth of a value; with check, an unset! value raises `no-value` naming `name`.
bool true_q(const Cell* value, bool check, const Cell* name);
// Truth of the result cell; an unset! result raises `no-return`.
bool check_arg_true_q();
bool false_q();
bool top_false_q();
bool top_true_q();

Cell* do_bitwise(int op);
void init();

}  // namespace zel::logic
