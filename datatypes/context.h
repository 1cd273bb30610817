// Contexts: tables of words and the values they hold, and binding words to them.
//
// A context is the node of a two-cell series: cell 0 the context! cell, cell 1 the owner (a copy
// of the object!, function! or routine! that owns it; unset! for the global context).
// context! cell: header type 14, kind in bits 11-12 (0 plain, 1 function, 2 object), flag
// 0x400000 when the values live on the evaluation stack, 0x1000000 when the context answers
// `self`, 0x10000 when its object owns series; payload 1 the word table (a kind-2 hashtable
// whose data block holds one word! cell per word, in order of addition: context node, symbol,
// index); payload 2 the values: for a heap context the node of a block holding exactly one cell
// per word, for a stack context the 1-based value-stack slot number of value 0 while a call of
// its owner runs (0 when none runs). A stack context's values are found by slot number only,
// never by a cell address.
//
// Contexts are passed by node: the context! cell moves with its series. Word cells passed in
// must stay where they are while a call allocates (stack slots or C++ locals); raw cell
// addresses answered stay valid until the next allocation.
#pragma once
#include "runtime/cell.h"

namespace zel::context {

inline constexpr u32 kKindShift = 11;
inline constexpr u32 kKindMask = 0x1800;
inline constexpr u32 kOwnsSeries = 0x10000;
inline constexpr u32 kOnStack = 0x400000;
inline constexpr u32 kSelf = 0x1000000;
inline constexpr u32 kAssigned = 0x2000;  // on an object context's word: assigned since cleared
inline constexpr i32 kGlobalSlots = 4000;

enum Kind : u32 { PLAIN = 0, FUNCTION = 1, OBJECT = 2 };

Cell* cell(addr_t node);
Cell* owner(addr_t node);
inline u32 kind_of(const Cell* context) { return (context->header & kKindMask) >> kKindShift; }

// The global context (0 before `init_global`).
addr_t global();
// Makes the global context and installs its collector root. Needs the symbol table.
void init_global();

addr_t create(i32 slots, bool on_stack, bool self, addr_t prototype, u32 kind);

i32 word_count(addr_t node);
// Word i of the word table; valid until the next allocation.
Cell* get_word_at(addr_t node, i32 i);
// Word 0 of the context of a value whose payload 1 is a context node (an object, a function).
Cell* get_first_word(const Cell* value);
// Value i of a heap context; valid until the next allocation.
Cell* value_at(addr_t node, i32 i);
// Value i of a heap context, or of a stack context while a call of its owner runs (else
// `not-defined` with word i); valid until the next allocation.
Cell* get_local(addr_t node, i32 i);

i32 find_word(addr_t node, i32 symbol, bool case_insensitive);
i32 find_word_ex(addr_t node, i32 symbol, bool case_insensitive, i32* index);
i32 add_word(addr_t node, const Cell* word);
void set_by_word(addr_t node, const Cell* word, const Cell* value);
void add_word_value(addr_t node, const Cell* word, const Cell* value);
// A copy of the word the global context holds for the symbol (added when absent).
Cell add_global_word(i32 symbol, bool case_insensitive, bool keep_variant);
Cell add_global(i32 symbol);

addr_t make_from_spec(const Cell* spec, bool on_stack, bool self, u32 kind);
i32 bind_word(addr_t node, Cell* word);
Cell* bind(Cell* block, addr_t node, bool self);
bool collect_set_words(addr_t node, Cell* block);

Cell* get_address_in(const Cell* word, addr_t node);
Cell* get_address(const Cell* word);
Cell* get_slot(i32 symbol, addr_t node);
addr_t clone(Cell* value, u32 kind);

void init();

}  // namespace zel::context

namespace zel::low_context {
// Stores a copy of the value into the word's slot of the context; answers the slot.
Cell* set_in(Cell* word, const Cell* value, addr_t node, bool fire);
}  // namespace zel::low_context

namespace zel::context {
inline Cell* set(Cell* word, const Cell* value) {
  return low_context::set_in(word, value, word->data1, true);
}
}  // namespace zel::context
