// Routine values: making them at start-up, their arity, form and mold.
#include "datatypes/routine.h"

#include "datatypes/block.h"
#include "datatypes/block_mold.h"
#include "datatypes/constants.h"
#include "datatypes/context.h"
#include "datatypes/function.h"
#include "datatypes/object_mold.h"
#include "datatypes/registry.h"
#include "datatypes/string.h"
#include "runtime/roots.h"
#include "runtime/series.h"
#include "runtime/stack.h"

namespace zel::routine {

Cell* push(const Cell* spec, const Cell* body, i32 code, i32 return_type, bool cell_passing) {
  // Spec and body are held as rooted local copies while the context and the more-block are
  // allocated, so the pointers given need not stay valid across those allocations.
  Cell s = *spec;
  Cell b = body ? *body : constants::none_value;
  CellRoot keep_spec(s), keep_body(b);
  Cell* r = stack::alloc_slot();
  *r = constants::unset_value;
  addr_t context = context::make_from_spec(&s, true, false, context::FUNCTION);
  NodeRoot keep(context);
  const addr_t more = memory::alloc_cells(function::MORE_CELLS);
  *r = Cell{TYPE_ROUTINE | (cell_passing ? kCellPassing : 0), context, s.data2, more};
  const Cell cells[function::MORE_CELLS] = {
      b, constants::unset_value, Cell{TYPE_INTEGER, 0, static_cast<u32>(code), 0},
      constants::unset_value, Cell{TYPE_INTEGER, 0, static_cast<u32>(return_type), 0}};
  // Appended in order, so each cell's index matches its position in the more-block layout: body,
  // unset, code index, unset, result type.
  for (const Cell& c : cells) *series::alloc_tail_cell(memory::buffer_of(r->data3)) = c;
  set_arity(r);
  return r;
}

i32 get_arity(const Cell* routine) {
  // Five bits (25 to 29), so the stored arity ranges from 0 to 31.
  return static_cast<i32>((routine->header & kArityMask) >> kArityShift);
}

void set_arity(Cell* routine) {
  const Cell spec{TYPE_BLOCK, 0, routine->data2, 0};
  const Cell* v = block::abs_cell_at(&spec, 0);
  u32 n = 0;
  // Counts only word! cells of the spec: for [a "doc" b /c d], the string and the refinement are
  // skipped, so a, b and d give 3.
  for (i32 i = 0, m = block::length_from_head(&spec); i < m; ++i) n += type_of(v + i) == TYPE_WORD;
  routine->header = (routine->header & ~kArityMask) | ((n << kArityShift) & kArityMask);
}

i32 form(Cell*, Cell* out, Cell*, i32 budget) {
  string::concatenate_literal(out, "?routine?");
  // Always the fixed text, 9 characters long, whatever the routine.
  return budget - 9;
}

i32 mold(Cell* value, Cell* out, const MoldArgs& args, i32 budget, i32 indent) {
  Cell r = *value;
  // Molding the spec and body can run code that moves cells, so the routine is copied and rooted
  // first.
  CellRoot keep(r);
  string::concatenate_literal(out, "routine ");
  budget -= 8;
  Cell spec{TYPE_BLOCK, 0, r.data2, 0};
  budget = block::mold(&spec, out, args, budget, indent);
  // The body is pushed so it stays reachable while it is molded, and popped before returning.
  Cell* body = stack::push(function::more(&r, function::BODY));
  if (type_of(body) == TYPE_BLOCK) {
    budget = block::mold(body, out, args, budget, indent);
  } else {
    string::concatenate_literal(out, " ");
    // A body that is not a block (none when none was given) follows a space, which costs 1 from
    // the budget.
    budget = object::mold_value(body, out, args, budget - 1, indent);
  }
  stack::pop(1);
  return budget;
}

void init() {
  datatype::register_(TYPE_ROUTINE, TYPE_FUNCTION, "routine!",
                      datatype::entries({{Slot::reflect, datatype::inherit},
                                         {Slot::form, &form},
                                         {Slot::mold, &mold},
                                         {Slot::compare, datatype::inherit}},
                                        datatype::absent));
}

}  // namespace zel::routine
