// Callback calls: a function frame around the interpreter's call of a function! value.
#include "evaluator/callbacks.h"

#include "datatypes/constants.h"
#include "datatypes/function.h"
#include "datatypes/word.h"
#include "evaluator/code_access.h"
#include "evaluator/interpreter.h"
#include "evaluator/spec_layout.h"
#include "runtime/roots.h"
#include "runtime/stack.h"

namespace zel::callbacks {

namespace {

template <class PushArguments>
Cell call_with(const Cell* function, const char* name, u32 kind, PushArguments&& push_arguments,
               Cell* back = nullptr, i32 back_count = 0) {
  // The call runs on a local copy of the function cell, which `keep` holds as a root until the
  // call returns.
  Cell fn = *function;
  const CellRoot keep(fn);
  const Cell frame_name = word::load(name);
  // The top is taken before mark_func so that resetting it at the end drops the frame mark along
  // with every argument, refinement slot and local pushed after it.
  Cell* const top = stack::record.top;
  stack::mark_func(&frame_name, fn.data1);
  // After mark_func the frame's arguments begin here; base[0] is the first pushed argument and,
  // once the call returns, the result.
  Cell* const base = stack::record.arguments;
  push_arguments();
  // The cells pushed so far are the caller's arguments, counted from base.
  push_refinement_slots(&fn, static_cast<i32>(stack::record.top - base));
  const i32 slots = function::count_args(fn.data2, 0, false);
  if (slots > 0) function::push_locals(slots);
  interpreter::call_function(&fn, 0, &frame_name, kind);
  // The result is copied out before unwind_func and the top reset drop the frame that holds it.
  const Cell result = *base;
  // Copying back starts at 1 because base[0] now holds the result; with back_count 3, back[1] and
  // back[2] get base[1] and base[2].
  for (i32 i = 1; i < back_count; ++i) back[i] = base[i];
  stack::unwind_func();
  stack::record.top = top;
  return result;
}

}  // namespace

void push_refinement_slots(const Cell* fn, i32 pushed) {
  // Only a function! gets slots; any other type gets nothing pushed.
  if (type_of(fn) != TYPE_FUNCTION) return;
  const Cell layout = *interpreter::spec_layout(fn);
  const i32 n = interpreter::tail_index(&layout);
  Cell* const frame = stack::record.top - pushed;
  bool refined = false;
  i32 slot = 0;
  for (i32 i = 0; i < n; ++i) {
    const Cell* c = interpreter::cell_at(&layout, i);
    const u32 t = type_of(c);
    // The walk ends at the first integer! cell of the layout.
    if (t == TYPE_INTEGER) break;
    if (t == TYPE_TYPESET && interpreter::arg_kind(c) == interpreter::ARG_RETURN) continue;
    // Once a refinement has been seen, refined stays true; the pushed cells before the first
    // refinement are the function's own arguments and keep their values.
    refined = refined || t == TYPE_REFINEMENT;
    const Cell* value = t == TYPE_REFINEMENT ? &constants::false_value : &constants::none_value;
    // With 3 pushed cells and a layout of a, b, /r, x: slots 0 and 1 stay as pushed, slot 2 is
    // overwritten with false, and slot 3 is pushed as none!.
    if (slot >= pushed) stack::push(value);
    else if (refined) frame[slot] = *value;  // a pushed value past the arguments it takes
    ++slot;
  }
}

Cell call(const Cell* function, const char* name, std::initializer_list<const Cell*> args,
          u32 kind) {
  return call_with(function, name, kind, [&] {
    for (const Cell* a : args) stack::push(a);
  });
}

Cell call_cells(const Cell* function, const char* name, const Cell* args, i32 count, u32 kind) {
  return call_with(function, name, kind, [&] {
    for (i32 i = 0; i < count; ++i) stack::push(args + i);
  });
}

// Passing args and count as back makes call_with copy the arguments after the first back into
// args.
Cell call_cells_back(const Cell* function, const char* name, Cell* args, i32 count, u32 kind) {
  return call_with(
      function, name, kind,
      [&] {
        for (i32 i = 0; i < count; ++i) stack::push(args + i);
      },
      args, count);
}

}  // namespace zel::callbacks
