// Objects: making, copying and filling them, their event tables and the calls of their change
// handlers.
#include "datatypes/object.h"

#include <string_view>

#include "datatypes/block.h"
#include "datatypes/constants.h"
#include "datatypes/context.h"
#include "datatypes/evaluator_calls.h"
#include "datatypes/function.h"
#include "datatypes/native.h"
#include "datatypes/ownership.h"
#include "datatypes/registry.h"
#include "datatypes/series.h"
#include "datatypes/word.h"
#include "runtime/cycle_stack.h"
#include "runtime/fire.h"
#include "runtime/roots.h"
#include "runtime/series.h"
#include "runtime/stack.h"
#include "runtime/symbols.h"
#include "runtime/well_known_words.h"

namespace zel::object {

namespace {

// get_new_id pre-increments, so the first class id handed out is kFirstRuntimeClass + 1. The
// counter is shared by every object made without a prototype.
u32 last_class = kFirstRuntimeClass;

// Positions of the two cells of an event table. Each cell is a pair: payload 1 is the handler's
// field index (-1 when absent), payload 2 its argument count.
enum Handler : i32 { ON_CHANGE = 0, ON_DEEP_CHANGE = 1 };

// The table must hold both cells, as every table made by init_events or push_with_events does.
Cell* table_cell(addr_t table, Handler h) {
  return arena::as<Cell>(memory::series_of(table)->offset) + h;
}

// The loop does not stop at a match, so if a name occurs more than once the last index wins. It
// gives -1 when the name is absent.
i32 handler_index(addr_t context, std::string_view name) {
  i32 found = -1;
  for (i32 i = 0, n = context::word_count(context); i < n; ++i) {
    const Cell* w = context::get_word_at(context, i);
    if (native::named(w, name)) found = i;
  }
  return found;
}

i32 slots_of(const Cell* handler) {
  return function::count_args(handler->data2, 0, false);
}

// These types are copied when objects are copied or extended. image! is listed here but
// deep_copy_value leaves it shared.
bool series_value(u32 t) {
  switch (t) {
    case TYPE_STRING: case TYPE_FILE: case TYPE_URL: case TYPE_TAG: case TYPE_EMAIL:
    case TYPE_REF: case TYPE_BLOCK: case TYPE_PAREN: case TYPE_PATH: case TYPE_LIT_PATH:
    case TYPE_SET_PATH: case TYPE_GET_PATH: case TYPE_BINARY: case TYPE_VECTOR: case TYPE_IMAGE:
      return true;
    default:
      return false;
  }
}

// Replaces value i of the context by its deep copy; a copied block or path is bound to the
// context with self when `bind` is set.
void deep_copy_value(addr_t context, i32 i, bool bind) {
  // The stack top is saved so that the cells pushed by the copy are all dropped on return; only
  // the stored value remains.
  NodeRoot keep(context);
  Cell* const top = stack::record.top;
  Cell* v = stack::push(context::value_at(context, i));
  const u32 t = type_of(v);
  // After a deep copy of a block-like value, its header is set back to the original's, keeping its
  // type and flags. It is bound to the context only when requested.
  if (block::any_block_q(t)) {
    const u32 header = v->header;
    v = block::copy_cells(v, true, true);
    v->header = header;
    if (bind) context::bind(v, context, true);
  } else if (t != TYPE_IMAGE) {
    series::copy(v, v, nullptr, true, nullptr);
  }
  *context::value_at(context, i) = *v;
  stack::record.top = top;
}

}  // namespace

// The cell is marked unset before allocation. The new object has class 0 and no event table, and
// the context's owner cell is set to it so the context can be traced back to its object.
Cell* create(Cell* cell, i32 slots) {
  cell->header = TYPE_UNSET;
  const addr_t node = context::create(slots, false, true, 0, context::OBJECT);
  *cell = Cell{TYPE_OBJECT, node, 0, 0};
  *context::owner(node) = *cell;
  return cell;
}

// When the values series is empty, its tail is moved to cover one cell per word, so value_at reads
// within the series. The pushed object has no event table.
Cell* push(addr_t context, u32 class_id) {
  SeriesBuffer* values = memory::series_of(context::cell(context)->data2);
  if (values->tail == values->offset) {
    values->tail = values->offset + static_cast<u32>(context::word_count(context)) * sizeof(Cell);
  }
  const Cell o{TYPE_OBJECT, context, class_id, 0};
  *context::owner(context) = o;
  return stack::push(&o);
}

u32 get_new_id() { return ++last_class; }

// Unlike push, it keeps a given event table in payload 3.
Cell* push_class(addr_t context, addr_t events, u32 class_id) {
  const Cell o{TYPE_OBJECT, context, class_id, events};
  *context::owner(context) = o;
  return stack::push(&o);
}

// This must follow a push of the object, since the table is attached to the cell at the stack top.
// Each pair holds a field index and an argument count; -1 means the handler is absent. Ownership
// binding happens only when an on-deep-change* index is given.
addr_t push_with_events(addr_t context, i32 change, i32 change_slots, i32 deep, i32 deep_slots) {
  NodeRoot keep(context);
  const addr_t table = memory::alloc_cells(2);
  *series::alloc_tail_cell(memory::buffer_of(table)) =
      Cell{TYPE_PAIR, static_cast<u32>(change), static_cast<u32>(change_slots), 0};
  *series::alloc_tail_cell(memory::buffer_of(table)) =
      Cell{TYPE_PAIR, static_cast<u32>(deep), static_cast<u32>(deep_slots), 0};
  Cell* top = stack::get_top();
  top->data3 = table;
  *context::owner(context) = *top;
  if (deep >= 0) ownership::bind_object(top);
  return table;
}

Cell* get_values(const Cell* object) { return context::value_at(object->data1, 0); }

bool word_is_class_q(const Cell* word, u32 class_id) {
  const Cell* v = context::get_address(word);
  return type_of(v) == TYPE_OBJECT && v->data2 == class_id;
}

bool slot_is_class_q(addr_t context, i32 i, u32 class_id) {
  const Cell* v = context::value_at(context, i);
  return type_of(v) == TYPE_OBJECT && v->data2 == class_id;
}

i32 get_size(const Cell* object) { return context::word_count(object->data1); }

// A negative result means the word is not a field, which get_field relies on.
i32 find_field(const Cell* object, const Cell* word) {
  return context::find_word(object->data1, static_cast<i32>(word->data2), true);
}

// A missing field yields the shared none constant, not a slot of the object, so callers must not
// write through it.
Cell* get_field(const Cell* object, const Cell* word) {
  const i32 i = find_field(object, word);
  return i < 0 ? &constants::none_value : context::value_at(object->data1, i);
}

// Returns 0 when neither handler field exists. A handler field holding something other than a
// function or routine raises bad-field-set before the table is allocated. For example, on-change*
// at field 3 taking 4 arguments, with no on-deep-change*, gives the pairs 3x4 and -1x0.
addr_t init_events(addr_t context) {
  const i32 change = handler_index(context, "on-change*");
  const i32 deep = handler_index(context, "on-deep-change*");
  if (change < 0 && deep < 0) return 0;
  i32 slots[2] = {0, 0};
  const i32 indexes[2] = {change, deep};
  for (int h = 0; h < 2; ++h) {
    if (indexes[h] < 0) continue;
    const Cell* v = context::value_at(context, indexes[h]);
    if (type_of(v) != TYPE_FUNCTION && type_of(v) != TYPE_ROUTINE) {
      const Cell w = *context::get_word_at(context, indexes[h]);
      const Cell d = datatype::value(type_of(v));
      fire(ErrorCategory::script, script_error::bad_field_set, &w, &d);
    }
    slots[h] = slots_of(v);
  }
  NodeRoot keep(context);
  const addr_t table = memory::alloc_cells(2);
  for (int h = 0; h < 2; ++h) {
    *series::alloc_tail_cell(memory::buffer_of(table)) =
        Cell{TYPE_PAIR, static_cast<u32>(indexes[h]), static_cast<u32>(slots[h]), 0};
  }
  return table;
}

// Payload 3 becomes 0 when there are no handlers. The owner cell is refreshed so it holds the new
// table.
void init_events_at(Cell* object) {
  const addr_t table = init_events(object->data1);
  object->data3 = table;
  *context::owner(object->data1) = *object;
  if (has_on_deep(object)) ownership::bind_object(object);
}

bool has_on_deep(const Cell* object) {
  return object->data3 != 0 &&
         static_cast<i32>(table_cell(object->data3, ON_DEEP_CHANGE)->data1) >= 0;
}

// The source and the copy are rooted through every allocation. The cloned context gets the source
// values one by one. Functions are always rebound to the new context, while series other than
// binary and vector are copied only when `deep` is set.
Cell* copy_deep(const Cell* object, Cell* destination, bool deep, bool new_events) {
  Cell source = *object;
  CellRoot keep_source(source);
  destination->header = TYPE_UNSET;
  Cell copy = source;
  CellRoot keep_copy(copy);
  addr_t node = context::clone(&copy, context::OBJECT);
  NodeRoot keep(node);
  const i32 n = context::word_count(node);
  for (i32 i = 0; i < n; ++i) *context::value_at(node, i) = *context::value_at(source.data1, i);
  // Without new_events, the copy shares the source's event table. With new_events, the table is
  // rebuilt from the clone's own fields.
  copy.data3 = new_events ? 0 : source.data3;
  *context::owner(node) = copy;
  for (i32 i = 0; i < n; ++i) {
    const u32 t = type_of(context::value_at(node, i));
    if (t == TYPE_FUNCTION) rebind_function(node, i);
    else if (deep && series_value(t) && t != TYPE_BINARY && t != TYPE_VECTOR) {
      deep_copy_value(node, i, false);
    }
  }
  if (new_events) init_events_at(&copy);
  *destination = copy;
  return destination;
}

// Fields are matched by position up to the shorter context. Series values are always deep-copied
// and bound to the destination; other values are copied only with copy_all.
void transfer(addr_t source, addr_t destination, bool copy_all) {
  NodeRoot keep_source(source), keep_destination(destination);
  const i32 n = context::word_count(source);
  for (i32 i = 0; i < n && i < context::word_count(destination); ++i) {
    const Cell v = *context::value_at(source, i);
    if (series_value(type_of(&v))) {
      *context::value_at(destination, i) = v;
      deep_copy_value(destination, i, true);
    } else if (copy_all) {
      *context::value_at(destination, i) = v;
    }
  }
}

// set_by_word overwrites existing words and appends new ones. Afterwards every series value and
// function in the destination is copied or rebound, not only the ones just set. The result is true
// only when words were added: 3 words before and 4 after gives true.
bool extend(addr_t destination, addr_t source) {
  NodeRoot keep_source(source), keep_destination(destination);
  const i32 before = context::word_count(destination);
  for (i32 i = 0; i < context::word_count(source); ++i) {
    const Cell w = *context::get_word_at(source, i);
    const Cell v = *context::value_at(source, i);
    context::set_by_word(destination, &w, &v);
  }
  for (i32 i = 0; i < context::word_count(destination); ++i) {
    const u32 t = type_of(context::value_at(destination, i));
    if (series_value(t)) deep_copy_value(destination, i, true);
    else if (t == TYPE_FUNCTION) rebind_function(destination, i);
  }
  return context::word_count(destination) > before;
}

// The function must have a block body, else bad-func-def fires. The body is deep-copied and bound
// to the context, and a new function with the same spec and header flags replaces the old one. Its
// CODE cell is reset to unset.
void rebind_function(addr_t context, i32 index) {
  NodeRoot keep(context);
  Cell fn = *context::value_at(context, index);
  CellRoot keep_fn(fn);
  Cell body = *function::more(&fn, function::BODY);
  if (type_of(&body) != TYPE_BLOCK) fire(ErrorCategory::script, script_error::bad_func_def, &fn);
  Cell spec{TYPE_BLOCK, 0, fn.data2, 0};
  CellRoot keep_spec(spec), keep_body(body);
  Cell* body_copy = block::copy_cells(&body, true, true);
  context::bind(body_copy, context, true);
  Cell* made = function::push(&spec, body_copy, 0, 0, 0, fn.header & ~kTypeMask);
  *function::more(made, function::CODE) = constants::unset_value;
  *context::value_at(context, index) = *made;
  // Drops the two stack cells left by the copy and the new function once the value is stored.
  stack::pop(2);
}

// Each set-word takes the first value after any run of set-words, so `[a: b: 1]` sets both to 1. A
// trailing set-word gets none. Values are not evaluated.
bool set_from_spec(addr_t context, const Cell* spec, bool only) {
  NodeRoot keep(context);
  Cell s = *spec;
  CellRoot keep_spec(s);
  const i32 before = context::word_count(context);
  const i32 n = block::length_from_head(&s);
  for (i32 i = 0; i < n; ++i) {
    const Cell w = *(block::head_cell(&s) + i);
    if (type_of(&w) != TYPE_SET_WORD) continue;
    i32 j = i + 1;
    while (j < n && type_of(block::head_cell(&s) + j) == TYPE_SET_WORD) ++j;
    Cell v = j < n ? *(block::head_cell(&s) + j) : constants::none_value;
    // Without only, the words true, yes and on become logic true, false, no and off become false,
    // and none becomes none. So `[a: on]` sets a logic while `only` keeps the word `on`.
    if (!only && type_of(&v) == TYPE_WORD) {
      using words::Symbol;
      const i32 name = symbol_table::resolve(static_cast<i32>(v.data2));
      const auto is = [&](Symbol sym) { return name == words::symbol(sym); };
      if (is(Symbol::true_) || is(Symbol::yes) || is(Symbol::on)) v = constants::true_value;
      else if (is(Symbol::false_) || is(Symbol::no) || is(Symbol::off)) v = constants::false_value;
      else if (is(Symbol::none)) v = constants::none_value;
    }
    context::set_by_word(context, &w, &v);
  }
  return context::word_count(context) > before;
}

// With a prototype, the result is a deep copy with its own event table. Otherwise it is a fresh
// 4-slot object with a new class id.
Cell* make_at(const Cell* spec, const Cell* prototype, bool only) {
  Cell s = *spec;
  CellRoot keep(s);
  Cell* result = stack::alloc_slot();
  if (prototype) {
    copy_deep(prototype, result, true, true);
  } else {
    create(result, 4);
    result->data2 = get_new_id();
    *context::owner(result->data1) = *result;
  }
  set_from_spec(result->data1, &s, only);
  return result;
}

// Block and object values are spread over the fields unless only is set; anything else is written
// to every field. Handler fields are never written, though every field, handler fields included,
// gets its kAssigned mark.
void set_values(Cell* object, const Cell* value, const SetArgs& args) {
  Cell o = *object;
  Cell v = *value;
  CellRoot keep_o(o), keep_v(v);
  const i32 n = context::word_count(o.data1);
  const bool events = o.data3 != 0;
  i32 skip[2] = {-1, -1};
  if (events) {
    skip[0] = static_cast<i32>(table_cell(o.data3, ON_CHANGE)->data1);
    skip[1] = static_cast<i32>(table_cell(o.data3, ON_DEEP_CHANGE)->data1);
  }
  const u32 t = type_of(&v);
  const bool distribute = !args.only && (t == TYPE_BLOCK || t == TYPE_OBJECT);
  const auto source_at = [&](i32 i) -> Cell {
    if (t == TYPE_BLOCK) {
      return i < block::length_from_head(&v) ? *(block::head_cell(&v) + i) : constants::none_value;
    }
    return *get_field(&v, context::get_word_at(o.data1, i));
  };
  // Without some or any, every source value is checked for unset before any field is written, so
  // need-value fires with the object unchanged.
  if (distribute && !args.some && !args.any) {
    for (i32 i = 0; i < n; ++i) {
      if (t == TYPE_BLOCK && i >= block::length_from_head(&v)) break;
      const Cell source = source_at(i);
      if (type_of(&source) == TYPE_UNSET) {
        const Cell w = *context::get_word_at(o.data1, i);
        fire(ErrorCategory::script, script_error::need_value, &w);
      }
    }
  }
  // A block shorter than the object fills the rest with none: [1 2] into fields a b c gives 1, 2
  // and none. Fields missing from an object source are skipped, and with some, none values are
  // skipped.
  for (i32 i = 0; i < n; ++i) {
    context::get_word_at(o.data1, i)->header |= context::kAssigned;
    if (i == skip[0] || i == skip[1]) continue;
    Cell next = v;
    if (distribute) {
      if (t == TYPE_OBJECT && find_field(&v, context::get_word_at(o.data1, i)) < 0) continue;
      next = source_at(i);
      if (args.some && type_of(&next) == TYPE_NONE) continue;
    }
    CellRoot keep_next(next);
    // With an event table, each write is followed by the on-change* call with the old and the new
    // value.
    if (events) {
      Cell old = *context::value_at(o.data1, i);
      CellRoot keep_old(old);
      *context::value_at(o.data1, i) = next;
      const Cell w = *context::get_word_at(o.data1, i);
      fire_on_set(&o, &w, &old, &next);
    } else {
      *context::value_at(o.data1, i) = next;
    }
  }
}

void clear_new_lines(addr_t series) {
  const SeriesBuffer* s = memory::series_of(series);
  for (Cell* c = arena::as<Cell>(s->offset); c < arena::as<Cell>(s->tail); ++c) {
    c->header &= ~kNewLineFlag;
  }
}

// Clears the kAssigned marks that set_values puts on every word.
void clear_read_marks(addr_t context) {
  for (i32 i = 0, n = context::word_count(context); i < n; ++i) {
    context::get_word_at(context, i)->header &= ~context::kAssigned;
  }
}

// Takes the value at the stack top without popping it. An unset value raises need-value naming the
// field.
void set_field_checked(addr_t context, i32 i) {
  const Cell value = *stack::get_top();
  if (type_of(&value) == TYPE_UNSET) {
    const Cell w = *context::get_word_at(context, i);
    fire(ErrorCategory::script, script_error::need_value, &w);
  }
  *context::get_local(context, i) = value;
}

void set_field_checked_reset(addr_t context, i32 i) {
  set_field_checked(context, i);
  stack::reset();
}

void set_field(addr_t context, i32 i) {
  word::set_in(context, i);
  stack::reset();
}

// Nothing happens without an event table or an on-change* field. A handler that is not a function
// raises invalid-obj-evt. Its argument count is refreshed in the table before the call.
void fire_on_set(const Cell* owner, const Cell* word, const Cell* old, const Cell* value) {
  if (owner->data3 == 0) return;
  const i32 index = static_cast<i32>(table_cell(owner->data3, ON_CHANGE)->data1);
  if (index < 0) return;
  Cell o = *owner, w = *word, before = *old, after = *value;
  CellRoot k1(o), k2(w), k3(before), k4(after);
  const Cell handler = *context::value_at(o.data1, index);
  if (type_of(&handler) != TYPE_FUNCTION) {
    fire(ErrorCategory::script, script_error::invalid_obj_evt, &handler);
  }
  table_cell(o.data3, ON_CHANGE)->data2 = static_cast<u32>(slots_of(&handler));
  // A word bound to another context is bound to this object's context first, so the handler
  // receives a field word of its own object.
  if (w.data1 != o.data1) context::bind_word(o.data1, &w);
  evaluator_calls::call(&handler, "on-change*", {&w, &before, &after}, 8);
}

// Expects the old value at the stack top and the new value just below it.
void fire_on_set_top(const Cell* owner, const Cell* word) {
  const Cell old = *stack::get_top();
  const Cell value = *(stack::get_top() - 1);
  fire_on_set(owner, word, &old, &value);
}

void fire_on_set_word(const Cell* owner_word, const Cell* word) {
  const Cell owner = *context::get_address(owner_word);
  fire_on_set_top(&owner, word);
}

// A missing event table raises invalid-obj-evt, but a missing or non-function on-deep-change*
// returns silently. A null value is passed as none, and index and part are passed as integers.
void fire_on_deep(const Cell* owner, const Cell* word, const Cell* target, const Cell* action,
                  const Cell* value, i32 index, i32 part) {
  if (owner->data3 == 0) fire(ErrorCategory::script, script_error::invalid_obj_evt, owner);
  const i32 field = static_cast<i32>(table_cell(owner->data3, ON_DEEP_CHANGE)->data1);
  if (field < 0) return;
  const Cell handler = *context::value_at(owner->data1, field);
  if (type_of(&handler) != TYPE_FUNCTION) return;
  table_cell(owner->data3, ON_DEEP_CHANGE)->data2 = static_cast<u32>(slots_of(&handler));
  Cell o = *owner, w = *word, t = *target, a = *action;
  Cell v = value ? *value : constants::none_value;
  CellRoot k1(o), k2(w), k3(t), k4(a), k5(v);
  const Cell i{TYPE_INTEGER, 0, static_cast<u32>(index), 0};
  const Cell p{TYPE_INTEGER, 0, static_cast<u32>(part), 0};
  evaluator_calls::call(&handler, "on-deep-change*", {&o, &w, &t, &a, &v, &i, &p}, 16);
}

}  // namespace zel::object
