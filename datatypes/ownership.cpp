// The owners table and the marking, recording and notification of owned series.
#include "datatypes/ownership.h"

#include "datatypes/block.h"
#include "datatypes/constants.h"
#include "datatypes/context.h"
#include "datatypes/names.h"
#include "datatypes/native.h"
#include "datatypes/object.h"
#include "datatypes/series_owner.h"
#include "runtime/collector.h"
#include "runtime/cycle_stack.h"
#include "runtime/fire.h"
#include "runtime/hashtable.h"
#include "runtime/memory.h"
#include "runtime/pointer_table.h"
#include "runtime/roots.h"
#include "runtime/symbols.h"

namespace zel::ownership {

namespace {

constexpr i32 kInitialKeys = 1000;
constexpr i32 kRecordCells = 3;  // owned value, owner object, field word

// The table is 0 before init and after reset; check then answers false.
addr_t owners = 0;

void mark_table() { low_hashtable::mark(&owners); }
void sweep() {
  // The sweep is skipped when no table exists.
  if (owners) low_hashtable::sweep_owners(owners);
}

// What the series actions report, passed on with the action word the handlers receive.
void report(Cell* series, owner::Event event, const Cell* value, i32 index, i32 part) {
  const Cell action = names::word(owner::event_name(event));
  check(series, &action, value, index, part);
}

bool string_like(u32 t) {
  return t == TYPE_STRING || t == TYPE_FILE || t == TYPE_URL || t == TYPE_TAG ||
         t == TYPE_EMAIL || t == TYPE_REF;
}

bool owned_type(u32 t) {
  return block::any_block_q(t) || string_like(t) || t == TYPE_BINARY || t == TYPE_VECTOR ||
         t == TYPE_IMAGE || t == TYPE_BITSET;
}

// The node that identifies the value: the series node, an image's record, or an object's
// context.
addr_t key_of(const Cell* v) { return type_of(v) == TYPE_OBJECT ? v->data1 : v->data2; }

void record(const Cell* value, const Cell* owner, const Cell* word) {
  Cell v = *value, o = *owner, w = *word;
  CellRoot k1(v), k2(o), k3(w);
  // The cells are rooted copies, because put_key may allocate.
  Cell* cells = low_hashtable::put_key(owners, key_of(&v));
  cells[0] = v;
  cells[1] = o;
  cells[2] = w;
}

bool context_owns(addr_t context) {
  return (context::cell(context)->header & context::kOwnsSeries) != 0;
}

}  // namespace

void init() {
  // Each record holds kRecordCells cells under its key.
  owners = low_hashtable::init(kInitialKeys, nullptr, hashtable_kind::owners, kRecordCells);
  collector::set_root(collector::Root::owners_table, &mark_table);
  collector::set_owners_sweeper(&sweep);
  owner::set_checker(&report);
}

void reset() {
  collector::set_root(collector::Root::owners_table, nullptr);
  collector::set_owners_sweeper(nullptr);
  owner::set_checker(nullptr);
  // The table node is forgotten, so check and sweep do nothing until the next init.
  owners = 0;
}

void bind_value(const Cell* value, const Cell* owner, const Cell* word) {
  Cell v = *value, o = *owner, w = *word;
  CellRoot k1(v), k2(o), k3(w);
  const u32 t = type_of(&v);
  if (owned_type(t) && v.data2) {
    SeriesBuffer* s = memory::series_of(v.data2);
    // A series that is already owned is neither re-flagged nor re-recorded, so it keeps the owner
    // and word it was first given.
    if (!(s->flags & series_flag::owned)) {
      s->flags |= series_flag::owned;
      record(&v, &o, &w);
    }
  }
  // Block contents are bound to the same owner and word. The cycle stack stops a block that
  // contains itself from being walked twice.
  if (block::any_block_q(t) && !cycles::find_q(v.data2)) {
    cycles::push(v.data2);
    for (i32 i = static_cast<i32>(v.data1), n = block::length_from_head(&v) + i; i < n; ++i) {
      const Cell c = *block::abs_cell_at(&v, i);
      bind_value(&c, &o, &w);
    }
    cycles::pop();
  } else if (t == TYPE_OBJECT && !context_owns(v.data1) && !cycles::find_q(v.data1)) {
    cycles::push(v.data1);
    for (i32 i = 0; i < context::word_count(v.data1); ++i) {
      const Cell c = *context::value_at(v.data1, i);
      if (type_of(&c) == TYPE_OBJECT && c.data1 == o.data1) continue;
      const Cell field = *context::get_word_at(v.data1, i);
      bind_value(&c, &o, &field);
    }
    cycles::pop();
  }
}

void bind(const Cell* value, const Cell* owner, const Cell* word) {
  Cell o = *owner;
  CellRoot keep(o);
  bind_value(value, &o, word);
  // The flag is set after the walk, so the owner's context is marked even when nothing new was
  // recorded.
  context::cell(o.data1)->header |= context::kOwnsSeries;
}

void bind_object(const Cell* object) {
  Cell o = *object;
  CellRoot keep(o);
  for (i32 i = 0; i < context::word_count(o.data1); ++i) {
    const Cell v = *context::value_at(o.data1, i);
    const Cell w = *context::get_word_at(o.data1, i);
    // A field holding the object itself is skipped, so the walk never re-enters it.
    if (type_of(&v) == TYPE_OBJECT && v.data1 == o.data1) continue;
    bind_value(&v, &o, &w);
  }
  context::cell(o.data1)->header |= context::kOwnsSeries;
}

void unbind(const Cell* value) {
  Cell v = *value;
  CellRoot keep(v);
  const u32 t = type_of(&v);
  if (t == TYPE_OBJECT) {
    // The series of an object that owns its own series, or of an object already being walked, are
    // kept.
    if (context_owns(v.data1) || cycles::find_q(v.data1)) return;
    cycles::push(v.data1);
    for (i32 i = 0; i < context::word_count(v.data1); ++i) {
      const Cell c = *context::value_at(v.data1, i);
      unbind(&c);
    }
    cycles::pop();
    return;
  }
  if (!owned_type(t) || v.data2 == 0) return;
  memory::series_of(v.data2)->flags &= ~series_flag::owned;
  Cell* cells = low_hashtable::remove_key(owners, v.data2);
  // A series without a record stops here, and its contents stay as they are.
  if (!cells) return;
  // The removed record's cells are set to unset!.
  for (i32 i = 0; i < kRecordCells; ++i) cells[i] = constants::unset_value;
  if (block::any_block_q(t) && !cycles::find_q(v.data2)) {
    cycles::push(v.data2);
    for (i32 i = static_cast<i32>(v.data1), n = block::length_from_head(&v) + i; i < n; ++i) {
      const Cell c = *block::abs_cell_at(&v, i);
      unbind(&c);
    }
    cycles::pop();
  }
}

Cell* owner_of(addr_t node) {
  Cell* cells = low_hashtable::get_key(owners, node);
  // Cell 1 of a record is the owner object.
  return cells ? cells + 1 : nullptr;
}

Cell* reflect_owned(Cell* value, i32 field_symbol) {
  if (symbol_table::resolve(field_symbol) !=
      symbol_table::resolve(symbol_table::make("owned", 5))) {
    fire(ErrorCategory::internal, internal_error::not_done);
  }
  const Cell* owner = owner_of(value->data2);
  *value = owner ? *owner : constants::none_value;
  return value;
}

Cell* modify_owned(Cell* value, Cell* field, Cell* new_value, bool) {
  // Fields other than `owned` return the new value unchanged.
  if (!native::named(field, "owned")) return new_value;
  if (type_of(new_value) == TYPE_NONE) {
    unbind(value);
  } else if (type_of(new_value) == TYPE_BLOCK && block::length_from_head(new_value) >= 2) {
    const Cell owner = *block::head_cell(new_value);
    const Cell word = *(block::head_cell(new_value) + 1);
    bind(value, &owner, &word);
  }
  return new_value;
}

bool check(const Cell* target, const Cell* action, const Cell* value, i32 index, i32 part) {
  if (owners == 0) return false;
  const Cell* cells = low_hashtable::get_key(owners, key_of(target));
  // A record whose owner object has no event table (payload 3 is 0) is treated as not owned.
  if (!cells || cells[1].data3 == 0) return false;
  // The owner and word are copied out before the handler runs, because the record's cells are only
  // valid until the next allocation.
  const Cell owner = cells[1];
  const Cell word = cells[2];
  object::fire_on_deep(&owner, &word, target, action, value, index, part);
  return true;
}

}  // namespace zel::ownership
