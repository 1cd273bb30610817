// The natives that make function! values: func, function (locals collected from the body),
// does (no arguments) and has (locals only).
#include "datatypes/block.h"
#include "datatypes/function.h"
#include "evaluator/native_entries.h"
#include "runtime/stack.h"
#include "runtime/symbols.h"

namespace zel::natives {

namespace {

// Makes the function from the spec and body cells (stack cells) into arguments[0].
void make_function(Cell* spec, Cell* body) {
  block::head_cell(spec);
  block::head_cell(body);
  const u32 flags = function::validate(spec);
  const Cell* fn = function::push(spec, body, 0, 0, 0, flags);
  stack::set_last_keep(fn);
}

}  // namespace

void func_star(bool, const i32*) {
  Cell* args = stack::arguments();
  make_function(&args[0], &args[1]);
}

void function_star(bool, const i32*) {
  Cell* args = stack::arguments();
  Cell* spec = block::copy_cells(&args[0], false, false);
  function::collect_locals(spec, &args[1]);
  make_function(spec, &args[1]);
}

void does_star(bool, const i32*) {
  Cell* args = stack::arguments();
  Cell* spec = block::push_only_star(1);
  make_function(spec, &args[0]);
}

void has_star(bool, const i32*) {
  Cell* args = stack::arguments();
  Cell* spec = block::copy_cells(&args[0], false, false);
  const Cell local{TYPE_REFINEMENT, 0, static_cast<u32>(symbol_table::make("local", 5)),
                   kNoWordIndex};
  block::insert_value(spec, &local, false, true);
  make_function(spec, &args[1]);
}

}  // namespace zel::natives
