// The word types: word!, set-word!, lit-word!, get-word! and refinement! (issue! shares the
// cell). A word cell: payload 1 the node of the context it is bound to (0 for none), 2 the
// symbol id, 3 its index in that context (-1 for none). The binding stays when the type changes.
//
// Words made from names are bound to the global context, where they are added on first use.
// Cells passed in must stay put while a call allocates (stack slots or C++ locals).
#pragma once
#include "datatypes/action_types.h"
#include "runtime/cell.h"

namespace zel::word {

inline bool any_word_q(u32 type) { return type >= TYPE_WORD && type <= TYPE_ISSUE; }

// Making.
Cell load(const char* name);
Cell* load_in(const char* name, Cell* block);
Cell* make_at(i32 symbol, Cell* cell);
Cell* make_in(i32 symbol, Cell* block);
Cell* push_symbol(i32 symbol);
Cell* push(const Cell* cell);
Cell* push_local(addr_t context, i32 i);
Cell* get_at(addr_t context, i32 i);
Cell from_context(addr_t context, i32 symbol);
// The symbol record of the word, its name string made.
Cell* get_symbol(const Cell* word);

// Reading: pushes a copy of the value; `get` refuses an unset! value (`no-value`).
Cell* get(const Cell* word);
Cell* get_local(addr_t context, i32 i);
Cell* get_in(addr_t context, i32 i);

// Writing, from the current frame's first two argument cells: word, value. `set` refuses an
// unset! value (`need-value`); the value becomes the frame's result.
Cell* set();
// Stores the stack's top value into value i of a context (`context::get_local`), marking an
// object's word as assigned.
void set_in(addr_t context, i32 i);
void set_in_push_old(addr_t context, i32 i);

// A string! (head 0) on the name string of the word's symbol, shared: callers only read it.
Cell* to_string(const Cell* word);

// Actions.
Cell* make(Cell* prototype, Cell* spec, i32 type);
i32 form(Cell* value, Cell* out, Cell* part, i32 budget);
i32 mold(Cell* value, Cell* out, const MoldArgs& args, i32 budget, i32 indent);
i32 compare(Cell* value1, Cell* value2, i32 op);
Cell* index_q();

void init();

}  // namespace zel::word

namespace zel::word::detail {
// The setter and getter shared by the word types.
Cell* stack_set(bool check_unset);
Cell* stack_get();
// A copy of the cell, or of word i of the context's word table, pushed with the given type.
Cell* push_as(const Cell* cell, u32 type);
Cell* push_local_as(addr_t context, i32 i, u32 type);
}  // namespace zel::word::detail

namespace zel::get_word {
Cell* get(const Cell* word);
Cell* set();
inline Cell* push(const Cell* c) { return word::detail::push_as(c, TYPE_GET_WORD); }
inline Cell* push_local(addr_t context, i32 i) {
  return word::detail::push_local_as(context, i, TYPE_GET_WORD);
}
}  // namespace zel::get_word

// The setters, getters and pushers of the other word types, without the unset check.
namespace zel::lit_word {
Cell* set();
Cell* get();
inline Cell* push(const Cell* c) { return word::detail::push_as(c, TYPE_LIT_WORD); }
inline Cell* push_local(addr_t context, i32 i) {
  return word::detail::push_local_as(context, i, TYPE_LIT_WORD);
}
}  // namespace zel::lit_word
namespace zel::set_word {
Cell* set();
Cell* get();
inline Cell* push(const Cell* c) { return word::detail::push_as(c, TYPE_SET_WORD); }
inline Cell* push_local(addr_t context, i32 i) {
  return word::detail::push_local_as(context, i, TYPE_SET_WORD);
}
}  // namespace zel::set_word
namespace zel::refinement {
Cell* set();
Cell* get();
inline Cell* push(const Cell* c) { return word::detail::push_as(c, TYPE_REFINEMENT); }
inline Cell* push_local(addr_t context, i32 i) {
  return word::detail::push_local_as(context, i, TYPE_REFINEMENT);
}
// A refinement! of the name bound to no context.
Cell load(const char* name);
}  // namespace zel::refinement
