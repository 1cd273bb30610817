// Series ownership: the series reachable from the fields of an object with an on-deep-change*
// handler are marked owned (series flag 0x20000) and recorded in the owners table with their
// owner object and field word, so that a modifying action can tell the owner before and after
// it changes one of them (`check`).
//
// Owners table: a pointer table (kind 4) keyed by series node (an object's context node for an
// object target), each record holding three cells: the owned value, the owner object!, the
// field word!. The table holds its records weakly: the collector marks the table itself (its
// arrays) as a root but not the records' cells; after marking, the owners sweep drops every
// record whose series or owner object was not reached from elsewhere and forwards the rest.
// So the table keeps nothing alive: an owned series lives exactly as long as something else
// (normally its owner) holds it, and a record never outlives its owner.
#pragma once
#include "runtime/cell.h"

namespace zel::ownership {

// Makes the owners table (1000 keys) and installs its collector root and sweep.
void init();
void reset();

void bind(const Cell* value, const Cell* owner, const Cell* word);
void bind_value(const Cell* value, const Cell* owner, const Cell* word);
// Every field of the object: bind_value with the field's own word; the object's context gets
// the owns-series flag.
void bind_object(const Cell* object);
void unbind(const Cell* value);
// The owner object of the series node, or null; valid until the next allocation.
Cell* owner_of(addr_t node);
// The `owned` field of the series types and bitset!: reflect answers the owner object (none
// when there is none; any other field raises `not-done`); modify with none gives up the
// ownership, with a block [owner word] binds the series to that owner and field; other fields
// do nothing. Both are the types' reflect and modify actions.
Cell* reflect_owned(Cell* value, i32 field_symbol);
Cell* modify_owned(Cell* value, Cell* field, Cell* new_value, bool case_);
// Tells the owner of the target series (or object) about a change: false when the target is not
// owned by an object with handlers.
bool check(const Cell* target, const Cell* action, const Cell* value, i32 index, i32 part);

}  // namespace zel::ownership
