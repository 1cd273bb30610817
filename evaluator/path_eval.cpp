// Path evaluation: the walk over a path's elements, each step delegated to the eval-path action
// of the current value's type, and the calls of functions reached through a path, whose
// remaining elements are their refinements; and the same walk over elements given apart, for
// paths whose shape is known before they run. Every value of the walk is kept on the value stack
// (whose cells never move); the stack is lowered back before the result is delivered.
//
// The walk works on copies, so a set-path that changes a value held wholly in its cell (a pair,
// point, tuple, time or date) writes the changed value back into the word, object field or
// block slot it was read from, and on outwards while the holders are such values too.
#include "datatypes/action_entries.h"
#include "datatypes/block.h"
#include "datatypes/constants.h"
#include "datatypes/context.h"
#include "datatypes/field_cache.h"
#include "datatypes/map.h"
#include "datatypes/object.h"
#include "evaluator/code_access.h"
#include "evaluator/compiled_support.h"
#include "evaluator/interpreter.h"
#include "evaluator/path_direct.h"
#include "evaluator/trace_events.h"
#include "evaluator/word_access.h"
#include "runtime/fire.h"
#include "runtime/roots.h"
#include "runtime/stack.h"

namespace zel::interpreter {

namespace {

bool function_q(u32 t) {
  return t == TYPE_FUNCTION || t == TYPE_ROUTINE || t == TYPE_NATIVE || t == TYPE_ACTION;
}

// The grandparent of the head's value: the owner of the head word's context when that is a
// function or routine (neither the global context, whose owner is unset, nor an object).
const Cell* head_grandparent(const Cell* head) {
  const Cell* owner = context_cell(head->data1) + 1;
  const u32 t = type_of(owner);
  return t == TYPE_UNSET || t == TYPE_OBJECT ? nullptr : stack::push(owner);
}

bool notify_q(const Cell* grandparent, const Cell* previous) {
  if (grandparent == nullptr) return false;
  const u32 t = type_of(grandparent);
  if (block::any_block_q(t)) return true;
  return t == TYPE_OBJECT && grandparent->data3 != 0 && previous &&
         type_of(previous) == TYPE_WORD;
}

// The element as used: a get-word's value, a paren's result, else the element; pushed.
Cell* element_value(const Cell* path, i32 i) {
  const Cell e = *cell_at(path, i);
  switch (type_of(&e)) {
    case TYPE_GET_WORD: return stack::push(word_value(&e));
    case TYPE_PAREN:
      eval_block(&e, false);
      return stack::get_top();
    default: return stack::push(&e);
  }
}

bool held_in_cell_q(u32 t) {
  return t == TYPE_PAIR || t == TYPE_POINT2D || t == TYPE_POINT3D || t == TYPE_TUPLE ||
         t == TYPE_TIME || t == TYPE_DATE || t == TYPE_EVENT;
}

// The values of a set-path walk: levels[0] the head word's value, levels[k] the value element
// k selected from levels[k - 1] (all stack cells).
struct Walk {
  static constexpr i32 kMax = 64;
  Cell* levels[kMax];
  Cell* elements[kMax];
  i32 count = 0;
  void add(Cell* level, Cell* element) {
    if (count < kMax) {
      levels[count] = level;
      elements[count] = element;
    }
    ++count;
  }
};

// Level k was changed in place: store it where it was read from, then go on outwards while the
// holder is itself a value held in its cell.
void write_back(const Walk& walk, i32 k, Cell* head_word, Cell* path, bool case_) {
  if (walk.count > Walk::kMax) return;
  for (; k >= 0 && held_in_cell_q(type_of(walk.levels[k])); --k) {
    if (k == 0) {
      *word_value(head_word) = *walk.levels[0];
      return;
    }
    Cell* holder = walk.levels[k - 1];
    Cell* element = walk.elements[k];
    if (type_of(holder) == TYPE_OBJECT) {
      // the field still holds the old value: store the new one and tell the change handler
      const i32 i = type_of(element) == TYPE_WORD ? object::find_field(holder, element) : -1;
      if (i < 0) return;
      Cell* old = stack::push(context::value_at(holder->data1, i));
      *context::value_at(holder->data1, i) = *walk.levels[k];
      object::fire_on_set(holder, element, old, walk.levels[k]);
      return;
    }
    actions::eval_path(holder, element, walk.levels[k],
                       EvalPathArgs{.path = path, .index = k - 1, .case_ = case_});
  }
}

void deliver(Cell* start, const Cell& result, bool push) {
  stack::record.top = start;
  if (push) stack::push(&result);
  else stack::set_last_keep(&result);
}

// The key a map path's last element gives (a word, or a get-word's value), or null.
const Cell* direct_key(const Cell* element) {
  if (type_of(element) == TYPE_WORD) return element;
  if (type_of(element) != TYPE_GET_WORD) return nullptr;
  const Cell* key = direct_value(element);
  return key != nullptr && type_of(key) != TYPE_UNSET ? key : nullptr;
}

// direct_map for a word key, looked up without hashing and comparing it as a generic value:
// a read of any key (none when absent) and a store over a live entry. False, having done
// nothing, for what the general lookup must do (a table to rehash, a new or removed key, a
// function found).
bool word_map_entry(const Cell* map, const Cell* key, PathMode mode, Cell* start) {
  if (!word_key_type_q(type_of(key))) return false;
  Cell* found = nullptr;
  if (!map::find_word_value(map, static_cast<i32>(key->data2), mode.case_, &found)) return false;
  if (!mode.set) {
    if (found != nullptr && function_q(type_of(found))) return false;
    deliver(start, found != nullptr ? *found : constants::none_value, mode.push);
    return true;
  }
  if (found == nullptr) return false;
  const Cell value = *stack::arguments();
  *found = value;
  deliver(start, value, mode.push);
  return true;
}

// Reads or stores a map entry as the walk's last step does, `holder` being the map; false,
// with the stack as it was, when the walk must run (a function found, which the walk calls).
// A live key is read or overwritten in place by the map's own lookup, which allocates nothing
// for a table whose keys are not hashed by node address (and, for one that is, only rehashes:
// the map and key are on the stack, the value cell found is fetched after); a new or removed
// key is stored by the map's path step, which may add a pair and names the path in its errors.
bool direct_map(const Cell* path_in, i32 head, i32 tail, const Cell* holder, PathMode mode,
                Cell* start) {
  const Cell* key_in = direct_key(cell_at(path_in, tail - 1));
  if (key_in == nullptr) return false;
  if (word_map_entry(holder, key_in, mode, start)) return true;
  Cell path = *path_in;  // rooted only where the map may add a pair
  // On the stack, so that a collection the lookup or the store makes keeps them current.
  Cell* const top = stack::record.top;
  Cell* map = stack::push(holder);
  Cell* key = stack::push(key_in);
  const i32 op = mode.case_ ? compare_op::strict_equal : compare_op::equal;
  Cell* found = map::find_value(map, key, op);
  if (!mode.set) {
    if (found == nullptr) found = &constants::none_value;
    else if (function_q(type_of(found))) {
      stack::record.top = top;
      return false;
    }
    deliver(start, *found, mode.push);
    return true;
  }
  if (found != nullptr) {
    const Cell value = *stack::arguments();
    *found = value;
    deliver(start, value, mode.push);
    return true;
  }
  CellRoot path_root(path);
  actions::eval_path(map, key, stack::arguments(),
                     EvalPathArgs{.path = &path, .index = tail - head - 2, .case_ = mode.case_});
  const Cell value = *stack::arguments();
  deliver(start, value, mode.push);
  return true;
}

// A path of words over objects (and a map at the end) run without the walk: a field read
// through the field cache, a field store into an object without change handler, a map entry read
// or stored. False, having changed nothing, when the walk must run: another shape or holder, a
// missing or unset field or a function (whose errors and calls the walk makes), or a handler to
// tell.
bool direct_path(const Cell* path, PathMode mode, Cell* start) {
  const i32 head = static_cast<i32>(path->data1);
  const i32 tail = tail_index(path);
  if (tail - head < 2) return false;
  const Cell* holder = direct_holder(path, head, tail);
  if (holder == nullptr) return false;
  if (type_of(holder) == TYPE_MAP) return direct_map(path, head, tail, holder, mode, start);
  if (mode.set) {
    const Cell value = *stack::arguments();
    if (!store_field(holder, cell_at(path, tail - 1), value)) return false;
    deliver(start, value, mode.push);
    return true;
  }
  const field_cache::Field f = direct_field(holder, cell_at(path, tail - 1));
  if (f.index < 0) return false;
  const Cell* field = f.value();
  const u32 t = type_of(field);
  if (t == TYPE_UNSET || t == TYPE_OP || function_q(t)) return false;
  deliver(start, *field, mode.push);
  return true;
}

}  // namespace

Cell* map_entry(const Cell* map, const Cell* element) {
  const Cell* key = element;
  if (type_of(element) == TYPE_GET_WORD) {
    key = direct_value(element);
    if (key == nullptr || !word_key_type_q(type_of(key))) return nullptr;
  } else if (type_of(element) != TYPE_WORD) {
    return nullptr;
  }
  Cell* value = nullptr;
  return map::find_word_value(map, static_cast<i32>(key->data2), false, &value) ? value : nullptr;
}

i32 eval_path(const Cell* path_in, const Cell* code, i32 pos, i32 end, PathMode mode) {
  Cell* const start = stack::record.top;
  if (!mode.get && !trace::tracing_q() && direct_path(path_in, mode, start)) return pos;
  Cell path = *path_in;
  CellRoot path_root(path);
  const i32 tail = tail_index(&path);
  if (static_cast<i32>(path.data1) > tail) path.data1 = static_cast<u32>(tail);
  const i32 head = static_cast<i32>(path.data1);
  if (head >= tail) fire(ErrorCategory::script, script_error::empty_path);
  if (trace::tracing_q()) {
    trace::fire_event(trace::ENTER, &path, 0, nullptr, nullptr);
    trace::fire_event(trace::FETCH, &path, 0, nullptr, cell_at(&path, head));
  }
  Cell* head_word = stack::push(cell_at(&path, head));
  if (type_of(head_word) != TYPE_WORD) fire(ErrorCategory::script, script_error::word_first, &path);
  const Cell* v = word_value(head_word);
  if (function_q(type_of(v))) {
    if (mode.set) fire(ErrorCategory::script, script_error::invalid_path_set, &path);
    if (mode.get) fire(ErrorCategory::script, script_error::invalid_path_get, &path);
    const Cell fn = *v;
    pos = eval_call_from(&fn, code, pos, end, true, &path, head + 1, head_word, false);
    if (exiting()) return pos;
    const Cell result = *stack::get_top();
    if (trace::tracing_q()) trace::fire_event(trace::EXIT, &path, -1, nullptr, &result);
    deliver(start, result, mode.push);
    return pos;
  }
  if (type_of(v) == TYPE_UNSET) {
    fire(ErrorCategory::script, script_error::unset_path, &path, head_word);
  }
  Cell* parent = stack::push(v);
  if (trace::tracing_q()) trace::fire_event(trace::PUSH, nullptr, -1, nullptr, parent);
  const Cell* grandparent = head_grandparent(head_word);
  const Cell* previous = nullptr;
  Walk walk;
  walk.add(parent, head_word);
  for (i32 i = head + 1; i < tail; ++i) {
    if (trace::tracing_q()) {
      trace::fire_event(trace::FETCH, &path, i - head, nullptr, cell_at(&path, i));
    }
    Cell* element = element_value(&path, i);
    if (exiting()) return pos;
    if (trace::tracing_q()) trace::fire_event(trace::PUSH, nullptr, -1, nullptr, element);
    if (type_of(element) == TYPE_UNSET) {
      fire(ErrorCategory::script, script_error::invalid_path, &path, element);
    }
    const bool last = i == tail - 1;
    const bool notify = mode.set && last && tail - head >= 3 && notify_q(grandparent, previous);
    Cell* value = mode.set && last ? stack::arguments() : nullptr;
    Cell* r = actions::eval_path(parent, element, value,
                                 EvalPathArgs{.path = &path,
                                              .grandparent = const_cast<Cell*>(grandparent),
                                              .previous = const_cast<Cell*>(previous),
                                              .index = i - head - 1,
                                              .case_ = mode.case_,
                                              .get = mode.get,
                                              .last = last,
                                              .notify = notify});
    Cell* next = stack::push(r);
    if (mode.set && last) write_back(walk, walk.count - 1, head_word, &path, mode.case_);
    walk.add(next, element);
    if (!mode.set && !mode.get && function_q(type_of(next))) {
      const Cell fn = *next;
      const Cell* name = type_of(element) == TYPE_WORD ? element : nullptr;
      pos = eval_call_from(&fn, code, pos, end, true, &path, i + 1, name, false);
      if (exiting()) return pos;
      parent = stack::get_top();
      break;
    }
    previous = element;
    grandparent = parent;
    parent = next;
  }
  const Cell result = *parent;
  if (trace::tracing_q()) trace::fire_event(trace::EXIT, &path, tail - head, nullptr, &result);
  deliver(start, result, mode.push);
  return pos;
}

}  // namespace zel::interpreter

namespace zel::path {

void eval_compiled(bool set, const Cell* path, const Cell* elements, i32 n) {
  Cell* const start = stack::record.top;
  const Cell* p = stack::push(path);
  Cell* value = set ? stack::arguments() : nullptr;
  Cell* parent = stack::push(&elements[0]);
  const Cell* grandparent = nullptr;
  if (type_of(parent) == TYPE_WORD) {
    const Cell head = *parent;
    *parent = *context::get_address(&head);
    grandparent = interpreter::head_grandparent(&head);
  }
  const Cell* previous = nullptr;
  for (i32 i = 1; i < n; ++i) {
    Cell* element = stack::push(&elements[i]);
    const bool last = i == n - 1;
    const bool notify = set && last && n > 2 && interpreter::notify_q(grandparent, previous);
    Cell* r = actions::eval_path(parent, element, last ? value : nullptr,
                                 EvalPathArgs{.path = const_cast<Cell*>(p),
                                              .grandparent = const_cast<Cell*>(grandparent),
                                              .previous = const_cast<Cell*>(previous),
                                              .index = i - 1,
                                              .last = last,
                                              .notify = notify});
    Cell* next = stack::push(r);
    previous = element;
    grandparent = parent;
    parent = next;
  }
  const Cell result = *parent;
  stack::record.top = start;
  stack::set_last(&result);
}

}  // namespace zel::path
