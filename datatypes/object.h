// object!: a context of kind 2 with `self`, a class id and an optional event table through
// which the object hears about changes: `on-change*` when a field is assigned, `on-deep-change*`
// when a series held in a field is changed in place (see ownership.h).
//
// Object cell (object!, error! and port! share it): payload 1 the context node, 2 the class id,
// 3 the event table node (0 when the object has neither handler). The context's owner cell holds
// a copy of the object cell.
//
// Event table: a series of two pair!-typed cells (plain data to the collector), cell 0 for
// on-change*, cell 1 for on-deep-change*: payload 1 the handler's field index (-1: no such
// field), payload 2 its local slot count. The count is taken from the handler's spec each time
// the handler is called, so a handler replaced by another function is always seen as it is.
//
// Handlers are called through the evaluator (datatypes/evaluator_calls.h).
#pragma once
#include "datatypes/action_types.h"
#include "runtime/cell.h"

namespace zel::object {

inline constexpr u32 kFirstRuntimeClass = 1000000;

// Writes into the cell a new empty object (class id 0, no events) with room for `slots` fields.
Cell* create(Cell* cell, i32 slots);
// Pushes an object (no events) on a context made elsewhere.
Cell* push(addr_t context, u32 class_id);
u32 get_new_id();

// Compiled code's makers: an object on a context and event table made elsewhere, and an event
// table given by handler indexes and slot counts for the object at the stack top (taking
// ownership of its series when it has on-deep-change*); both store the object as the
// context's owner.
Cell* push_class(addr_t context, addr_t events, u32 class_id);
addr_t push_with_events(addr_t context, i32 change, i32 change_slots, i32 deep, i32 deep_slots);

Cell* get_values(const Cell* object);
i32 get_size(const Cell* object);
bool word_is_class_q(const Cell* word, u32 class_id);
bool slot_is_class_q(addr_t context, i32 i, u32 class_id);
i32 find_field(const Cell* object, const Cell* word);
// The field's value, or the shared none! cell when absent; valid until the next allocation.
Cell* get_field(const Cell* object, const Cell* word);

// The event table of an object context, or 0 when it has neither handler; a handler field that
// does not hold a function! or routine! raises `bad-field-set`.
addr_t init_events(addr_t context);
// Gives the object its event table, takes ownership of its series when it has on-deep-change*,
// and stores the object as its context's owner.
void init_events_at(Cell* object);
bool has_on_deep(const Cell* object);

// A copy with a new context into `destination`: values copied, series values deep-copied when
// deep, functions rebuilt for the copy; with new_events the copy gets its own event table.
Cell* copy_deep(const Cell* object, Cell* destination, bool deep, bool new_events);
void transfer(addr_t source, addr_t destination, bool copy_all);
bool extend(addr_t destination, addr_t source);
void rebind_function(addr_t context, i32 index);
bool set_from_spec(addr_t context, const Cell* spec, bool only);
// `construct`: an object from a spec of set-words and values, unevaluated.
Cell* make_at(const Cell* spec, const Cell* prototype, bool only);
// The refinements of set over a block or object of values: /any lets a word take unset!, /only
// gives every word the whole value, /some skips none! values.
struct SetArgs {
  bool any = false;
  bool only = false;
  bool some = false;
};
void set_values(Cell* object, const Cell* value, const SetArgs& args);
void clear_new_lines(addr_t series);
void clear_read_marks(addr_t context);

// Stores of the stack top into field i of a context (heap values, or a running function's
// stack values), as compiled code assigns fields and locals by index. The checked ones refuse
// an unset! (`need-value` with the field's word); `set_field` takes any value and marks an
// object's field as assigned. The reset forms then drop every value
// pushed since the current call began. None of them calls a change handler.
void set_field_checked(addr_t context, i32 i);
void set_field_checked_reset(addr_t context, i32 i);
void set_field(addr_t context, i32 i);

// Change events.
void fire_on_set(const Cell* owner, const Cell* word, const Cell* old, const Cell* value);
void fire_on_deep(const Cell* owner, const Cell* word, const Cell* target, const Cell* action,
                  const Cell* value, i32 index, i32 part);

// fire_on_set with the new value second from the stack top and the old value on top (as
// `word::set_in_push_old` leaves them); the owner given directly or as the value of a word.
void fire_on_set_top(const Cell* owner, const Cell* word);
void fire_on_set_word(const Cell* owner_word, const Cell* word);

// Actions.
Cell* make(Cell* prototype, Cell* spec, i32 type);
Cell* reflect(Cell* value, i32 field);
i32 form(Cell* value, Cell* out, Cell* part, i32 budget);
i32 mold(Cell* value, Cell* out, const MoldArgs& args, i32 budget, i32 indent);
Cell* eval_path(Cell* parent, Cell* element, Cell* value, const EvalPathArgs& args);
i32 compare(Cell* value1, Cell* value2, i32 op);
Cell* copy(Cell* value, Cell* result, Cell* part, bool deep, Cell* types);
Cell* put(Cell* object, Cell* key, Cell* value, bool case_);
Cell* select(Cell* object, Cell* value, const FindArgs& args);
Cell* modify(Cell* object, Cell* field, Cell* value, bool case_);
void init();

}  // namespace zel::object
