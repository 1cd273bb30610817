// paren! and the path types: constructors, make, to, form, mold and registration.
#include "datatypes/float.h"
#include "datatypes/paths.h"

#include "datatypes/action_entries.h"
#include "datatypes/block.h"
#include "datatypes/block_mold.h"
#include "datatypes/integer.h"
#include "datatypes/registry.h"
#include "datatypes/string.h"
#include "runtime/cycle_stack.h"
#include "runtime/fire.h"

namespace zel::path {

namespace {

// Walks the elements with "/" between them, each formed or molded.
i32 walk(Cell* path, Cell* out, bool mold_it, const MoldArgs& args, i32 budget) {
  // A path that cycles::detect_q reports is left to it, which returns the budget left. Otherwise
  // the path's series is pushed on the cycle stack for the walk and popped at the end.
  if (cycles::detect_q(path, out, &budget, mold_it)) return budget;
  cycles::push(path->data2);
  // Iteration runs by absolute index from the path's current position to the tail, so a path
  // positioned past its first element leaves the earlier elements out.
  const i32 head = static_cast<i32>(block::head_cell(path) - block::abs_cell_at(path, 0));
  for (i32 i = head; block::abs_cell_at(path, i) < block::tail_cell(path); ++i) {
    // Only with /part does a used-up budget stop the walk; without it the budget can go below
    // zero.
    if (stack::present_q(args.part) && budget < 1) break;
    if (i != head) {
      string::append_char_to(out, '/');
      --budget;
    }
    // Each element is pushed and written from the stack, then popped. Molding passes the full mold
    // arguments; forming passes only the part.
    Cell* value = stack::push(block::abs_cell_at(path, i));
    budget = mold_it ? actions::mold(value, out, args, budget, 0)
                     : actions::form(value, out, args.part, budget);
    stack::pop(1);
  }
  cycles::pop();
  return budget;
}

// Each marker is one character, so each present marker takes one from the budget; an empty marker
// writes nothing and costs nothing.
i32 mold_marked(Cell* path, Cell* out, const MoldArgs& args, i32 budget, const char* before,
                const char* after) {
  if (*before) {
    string::concatenate_literal(out, before);
    --budget;
  }
  budget = walk(path, out, true, args, budget);
  if (*after) {
    string::concatenate_literal(out, after);
    --budget;
  }
  return budget;
}

// These give 'a/b for lit-path!, a/b: for set-path! and :a/b for get-path!.
i32 mold_lit(Cell* p, Cell* out, const MoldArgs& args, i32 budget, i32) {
  return mold_marked(p, out, args, budget, "'", "");
}
i32 mold_set(Cell* p, Cell* out, const MoldArgs& args, i32 budget, i32) {
  return mold_marked(p, out, args, budget, "", ":");
}
i32 mold_get(Cell* p, Cell* out, const MoldArgs& args, i32 budget, i32) {
  return mold_marked(p, out, args, budget, ":", "");
}

}  // namespace

namespace {
// The caller's cell is changed too, since its whole header becomes the type, dropping any flags.
Cell* push_as(Cell* cell, u32 type) {
  cell->header = type;
  return stack::push(cell);
}
}  // namespace

Cell* push(Cell* cell) { return push_as(cell, TYPE_PATH); }

Cell* make_at(Cell* cell, i32 n) {
  block::make_at(cell, n);
  cell::set_type(cell, TYPE_PATH);
  return cell;
}

// A numeric spec makes an empty value of the requested type, with n given to block::make_at and
// raised to 1 when below 1 (0 and -5 give 1). A float is range-checked and then truncated toward
// zero, so 2.9 gives 2.
Cell* make(Cell* prototype, Cell* spec, i32 type) {
  const u32 t = type_of(spec);
  if (t == TYPE_INTEGER || t == TYPE_FLOAT || t == TYPE_PERCENT) {
    i32 n;
    if (t == TYPE_INTEGER) {
      n = integer::get(spec);
    } else {
      if (integer::float_overflow_q(spec)) {
        const Cell s = *spec;
        fire(ErrorCategory::script, script_error::out_of_range, &s);
      }
      n = static_cast<i32>(float_::get(spec));
    }
    block::make_at(prototype, n < 1 ? 1 : n);
    prototype->header = static_cast<u32>(type);
    return prototype;
  }
  // Any block type is converted by block::to; every other spec raises bad-make-arg with the type
  // and the spec.
  if (block::any_block_q(t)) return block::to(prototype, spec, type);
  const Cell type_value = datatype::value(static_cast<u32>(type));
  const Cell s = *spec;
  fire(ErrorCategory::script, script_error::bad_make_arg, &type_value, &s);
}

Cell* to(Cell* prototype, Cell* spec, i32 type) {
  const u32 t = type_of(spec);
  // A map, object or typeset becomes the single element of a new value of the requested type.
  if (t == TYPE_MAP || t == TYPE_OBJECT || t == TYPE_TYPESET) {
    Cell* made = block::push_only_star(1);
    block::append_cell(made, spec);
    made->header = static_cast<u32>(type);
    return made;
  }
  return block::to(prototype, spec, type);
}

i32 form(Cell* path, Cell* out, Cell* part, i32 budget) {
  return walk(path, out, false, MoldArgs{.part = part}, budget);
}

i32 mold(Cell* path, Cell* out, const MoldArgs& args, i32 budget, i32) {
  return walk(path, out, true, args, budget);
}

void init() {
  using datatype::inherit;

  // path! takes make, to, form and mold from here and has no random, sort or trim; its other slots
  // take inherit. The three children below replace only mold and take inherit for the rest.
  datatype::register_(TYPE_PATH, TYPE_BLOCK, "path!",
                      datatype::entries({{Slot::make, &make},
                                         {Slot::to, &to},
                                         {Slot::form, &form},
                                         {Slot::mold, &mold},
                                         {Slot::random, datatype::absent},
                                         {Slot::sort, datatype::absent},
                                         {Slot::trim, datatype::absent}},
                                        inherit));
  datatype::register_(TYPE_LIT_PATH, TYPE_PATH, "lit-path!",
                      datatype::entries({{Slot::mold, &mold_lit}}, inherit));
  datatype::register_(TYPE_SET_PATH, TYPE_PATH, "set-path!",
                      datatype::entries({{Slot::mold, &mold_set}}, inherit));
  datatype::register_(TYPE_GET_PATH, TYPE_PATH, "get-path!",
                      datatype::entries({{Slot::mold, &mold_get}}, inherit));
}

}  // namespace zel::path

namespace zel::lit_path {
Cell* push(Cell* cell) { return path::push_as(cell, TYPE_LIT_PATH); }
}  // namespace zel::lit_path

namespace zel::set_path {
Cell* push(Cell* cell) { return path::push_as(cell, TYPE_SET_PATH); }
}  // namespace zel::set_path

namespace zel::get_path {
Cell* push(Cell* cell) { return path::push_as(cell, TYPE_GET_PATH); }
}  // namespace zel::get_path

namespace zel::paren {

Cell* push(Cell* cell) { return path::push_as(cell, TYPE_PAREN); }

i32 mold(Cell* paren, Cell* out, const MoldArgs& args, i32 budget, i32 indent) {
  if (cycles::detect_q(paren, out, &budget, true)) return budget;
  // /only leaves out the parentheses; each parenthesis written costs one character of the budget,
  // and the elements are molded by block::mold_each with the indent.
  if (!args.only) {
    string::append_char_to(out, '(');
    --budget;
  }
  budget = block::mold_each(paren, out, args, budget, indent);
  if (!args.only) {
    string::append_char_to(out, ')');
    --budget;
  }
  return budget;
}

void init() {
  // paren! is a block! child with its own mold and without trim; its other slots take inherit.
  datatype::register_(TYPE_PAREN, TYPE_BLOCK, "paren!",
                      datatype::entries({{Slot::mold, &mold}, {Slot::trim, datatype::absent}},
                                        datatype::inherit));
}

}  // namespace zel::paren
