// Path evaluation: the walk over a path's elements, each step delegated to the eval-path action
// of the current value's type, and the calls of functions reached through a path, whose
// remaining elements are their refinements. Every value of the walk is kept on the value stack
// (whose cells never move); the stack is lowered back before the result is delivered.
//
// A set-path whose last step changes a scalar (a pair's x, a date's zone, a time's hour ...)
// changes the stack copy of that scalar, so the copy is stored back into what held it: the head
// word, or the container one step up, and so on while the holder is itself a scalar (a date's
// time field). Scalars nest at most three deep, so the walk remembers only its last steps.
#include "datatypes/block.h"
#include "evaluator/action_entries.h"
#include "evaluator/code_access.h"
#include "evaluator/eval_errors.h"
#include "evaluator/interpreter.h"
#include "evaluator/stack.h"
#include "evaluator/trace_events.h"
#include "evaluator/word_access.h"
#include "runtime/roots.h"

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

// Values that eval-path changes in place: a copy of one must be stored back into its holder.
bool by_value_q(u32 t) {
  switch (t) {
    case TYPE_PAIR: case TYPE_POINT2D: case TYPE_POINT3D: case TYPE_TUPLE: case TYPE_DATE:
    case TYPE_TIME: case TYPE_MONEY: return true;
    default: return false;
  }
}

// The last steps of a walk: at step d (1 for the element after the head) the parent and the
// element that selected into it. A store-back climbs at most kClimb holders (a time in a date in
// a container), reading the two steps above each.
constexpr i32 kClimb = 3;
struct RecentSteps {
  static constexpr i32 kKept = kClimb + 2;
  Cell* parent[kKept] = {};
  Cell* element[kKept] = {};
  void record(i32 d, Cell* p, Cell* e) {
    parent[d % kKept] = p;
    element[d % kKept] = e;
  }
};

// Stores the changed scalar `value`, the parent of step d, back into its holder, going up while
// the holder is a scalar too.
void store_back(const RecentSteps& steps, i32 d, Cell* value, Cell* head_word, Cell* path,
                const Cell* head_grandparent, bool case_) {
  for (i32 climbed = 0; climbed < kClimb && by_value_q(type_of(value)); ++climbed, --d) {
    if (d == 1) {
      assign(head_word, value);
      return;
    }
    Cell* holder = steps.parent[(d - 1) % steps.kKept];
    Cell* element = steps.element[(d - 1) % steps.kKept];
    Cell* grandparent = d >= 3 ? steps.parent[(d - 2) % steps.kKept]
                               : const_cast<Cell*>(head_grandparent);
    Cell* previous = d >= 3 ? steps.element[(d - 2) % steps.kKept] : nullptr;
    actions::eval_path(holder, element, value, path, grandparent, previous, d - 2, case_, false,
                       true, false);
    value = holder;
  }
}

void deliver(Cell* start, const Cell& result, bool push) {
  stack::record.top = start;
  if (push) stack::push(&result);
  else stack::set_last_keep(&result);
}

}  // namespace

i32 eval_path(const Cell* path_in, const Cell* code, i32 pos, i32 end, bool set, bool get,
              bool push, bool case_) {
  Cell path = *path_in;
  CellRoot path_root(path);
  Cell* const start = stack::record.top;
  const i32 tail = tail_index(&path);
  if (static_cast<i32>(path.data1) > tail) path.data1 = static_cast<u32>(tail);
  const i32 head = static_cast<i32>(path.data1);
  if (head >= tail) fire(ErrorCategory::script, eval_error::empty_path);
  if (trace::tracing_q()) {
    trace::fire_event(trace::ENTER, &path, 0, nullptr, nullptr);
    trace::fire_event(trace::FETCH, &path, 0, nullptr, cell_at(&path, head));
  }
  Cell* head_word = stack::push(cell_at(&path, head));
  if (type_of(head_word) != TYPE_WORD) fire(ErrorCategory::script, eval_error::word_first, &path);
  const Cell* v = word_value(head_word);
  if (function_q(type_of(v))) {
    if (set) fire(ErrorCategory::script, eval_error::invalid_path_set, &path);
    if (get) fire(ErrorCategory::script, eval_error::invalid_path_get, &path);
    const Cell fn = *v;
    pos = eval_call_from(&fn, code, pos, end, true, &path, head + 1, head_word, false);
    if (exiting()) return pos;
    const Cell result = *stack::get_top();
    if (trace::tracing_q()) trace::fire_event(trace::EXIT, &path, -1, nullptr, &result);
    deliver(start, result, push);
    return pos;
  }
  if (type_of(v) == TYPE_UNSET) {
    fire(ErrorCategory::script, eval_error::unset_path, &path, head_word);
  }
  Cell* parent = stack::push(v);
  if (trace::tracing_q()) trace::fire_event(trace::PUSH, nullptr, -1, nullptr, parent);
  const Cell* grandparent = head_grandparent(head_word);
  const Cell* const head_owner = grandparent;
  const Cell* previous = nullptr;
  RecentSteps steps;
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
    const bool notify = set && last && tail - head >= 3 && notify_q(grandparent, previous);
    Cell* value = set && last ? stack::arguments() : nullptr;
    Cell* r = actions::eval_path(parent, element, value, &path, const_cast<Cell*>(grandparent),
                                 const_cast<Cell*>(previous), i - head - 1, case_, get, last,
                                 notify);
    if (set && last) store_back(steps, i - head, parent, head_word, &path, head_owner, case_);
    Cell* next = stack::push(r);
    if (!set && !get && function_q(type_of(next))) {
      const Cell fn = *next;
      const Cell* name = type_of(element) == TYPE_WORD ? element : nullptr;
      pos = eval_call_from(&fn, code, pos, end, true, &path, i + 1, name, false);
      if (exiting()) return pos;
      parent = stack::get_top();
      break;
    }
    steps.record(i - head, parent, element);
    previous = element;
    grandparent = parent;
    parent = next;
  }
  const Cell result = *parent;
  if (trace::tracing_q()) trace::fire_event(trace::EXIT, &path, tail - head, nullptr, &result);
  deliver(start, result, push);
  return pos;
}

}  // namespace zel::interpreter
