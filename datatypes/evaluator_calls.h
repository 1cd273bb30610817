// What the datatypes need from the evaluator above them, reached through one table of functions
// that the evaluator fills at start-up (`interpreter::init`): calling a function! from C++
// (change handlers, sort comparators, port actors, `parse-url`), evaluating a block for a
// native (`make object!`, `make error!`), the code under evaluation, telling an active tracer
// of a raised error, and the spec layout of natives and actions. The datatypes own this
// interface so that none of their files includes an evaluator header.
//
// Until the evaluator fills it, calling and evaluating raise internal `not-done`, the code under
// evaluation is unset!, a raised error is told to nobody, and a spec layout is `not-done`.
#pragma once
#include <initializer_list>

#include "runtime/cell.h"

namespace zel::evaluator_calls {

struct Table {
  // Runs the function in a frame named `name` with the arguments and answers a copy of its
  // result; `kind` is the callback kind the tracer sees (4 sort comparator, 8 on-change*, 16
  // on-deep-change*).
  Cell (*call)(const Cell* function, const char* name, std::initializer_list<const Cell*> args,
               u32 kind);
  // The same with `count` arguments held in consecutive cells.
  Cell (*call_cells)(const Cell* function, const char* name, const Cell* args, i32 count, u32 kind);
  // Evaluates the block in a native frame named by the word `name`; answers its value.
  Cell (*eval_for_native)(const Cell* block, const Cell* name);
  // The block being evaluated at the expression under evaluation; unset! outside any.
  Cell (*current_code)();
  // Tells an active tracer of an error about to unwind.
  void (*error_raised)(const Cell* error);
  // The spec layout block of a native or action (a temporary address), and whether one of its
  // typeset entries is the `return:` type, which fetching arguments skips.
  Cell* (*spec_layout)(const Cell* function);
  bool (*return_entry_q)(const Cell* entry);
};

extern Table table;

inline Cell call(const Cell* function, const char* name, std::initializer_list<const Cell*> args,
                 u32 kind) {
  return table.call(function, name, args, kind);
}
inline Cell call_cells(const Cell* function, const char* name, const Cell* args, i32 count,
                       u32 kind) {
  return table.call_cells(function, name, args, count, kind);
}
inline Cell eval_for_native(const Cell* block, const Cell* name) {
  return table.eval_for_native(block, name);
}
inline Cell current_code() { return table.current_code(); }
inline void error_raised(const Cell* error) { table.error_raised(error); }
inline Cell* spec_layout(const Cell* function) { return table.spec_layout(function); }
inline bool return_entry_q(const Cell* entry) { return table.return_entry_q(entry); }

}  // namespace zel::evaluator_calls
