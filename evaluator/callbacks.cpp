// Callback calls: a function frame around the interpreter's call of a function! value.
#include "evaluator/callbacks.h"

#include "datatypes/function.h"
#include "datatypes/word.h"
#include "evaluator/interpreter.h"
#include "evaluator/stack.h"
#include "runtime/roots.h"

namespace zel::callbacks {

Cell call(const Cell* function, const char* name, std::initializer_list<const Cell*> args,
          u32 kind) {
  Cell fn = *function;
  const CellRoot keep(fn);
  const Cell frame_name = word::load(name);
  Cell* const top = stack::record.top;
  stack::mark_func(&frame_name, fn.data1);
  Cell* const base = stack::record.arguments;
  for (const Cell* a : args) stack::push(a);
  const i32 slots = function::count_args(fn.data2, 0, false);
  if (slots > 0) function::push_locals(slots);
  interpreter::call_function(&fn, 0, &frame_name, kind);
  const Cell result = *base;
  stack::unwind_func();
  stack::record.top = top;
  return result;
}

}  // namespace zel::callbacks
