// string! construction, conversion, path access and registration.
#include "datatypes/float.h"
#include "datatypes/string_make.h"

#include <vector>

#include "datatypes/action_entries.h"
#include "datatypes/binary.h"
#include "datatypes/block.h"
#include "datatypes/integer.h"
#include "datatypes/registry.h"
#include "datatypes/series.h"
#include "datatypes/string.h"
#include "datatypes/string_edit.h"
#include "datatypes/string_mold.h"
#include "datatypes/string_search.h"
#include "runtime/fire.h"
#include "runtime/memory.h"
#include "runtime/string_loading.h"
#include "runtime/unicode_errors.h"

namespace zel::string {

namespace {

// Whether a type is one of the six string types that to copies as a series rather than forming it.
bool string_type_q(u32 t) {
  return t == TYPE_STRING || t == TYPE_FILE || t == TYPE_URL || t == TYPE_TAG ||
         t == TYPE_EMAIL || t == TYPE_REF;
}

// Copies the arguments into locals first, so fire gets these values rather than the callers'
// cells; a missing second argument is passed on as null.
[[noreturn]] void script(int id, const Cell* a1, const Cell* a2 = nullptr) {
  const Cell x = *a1;
  const Cell y = a2 ? *a2 : Cell{};
  fire(ErrorCategory::script, id, &x, a2 ? &y : nullptr);
}

// A capacity read from an integer! or float! spec (the checked float conversion).
i32 capacity_of(const Cell* spec) {
  if (type_of(spec) == TYPE_INTEGER) return integer::get(spec);
  // A float is read first and then checked for overflow; a value in range is truncated toward
  // zero, so 3.7 gives a capacity of 3.
  const double v = float_::get(spec);
  if (integer::float_overflow_q(spec)) script(script_error::out_of_range, spec);
  return static_cast<i32>(v);
}

// A new string in a stack cell holding the form (or mold) of every value given.
Cell* formed(Cell* spec, bool mold_it) {
  Cell* out = stack::alloc_slot();
  make_at(out, 16);
  if (mold_it) actions::mold(spec, out, MoldArgs{}, INT32_MAX, 0);
  else actions::form(spec, out, nullptr, INT32_MAX);
  return out;
}

}  // namespace

// The input bytes are copied out before make_at allocates, so the text stays readable even when it
// points into the arena that the allocation may disturb.
Cell* load_utf8_checked(const u8* bytes, i32 count) {
  const std::vector<u8> copy(bytes, bytes + count);
  Cell* c = stack::alloc_slot();
  make_at(c, count);
  i32 leftover = 0;
  unicode::load_utf8_into(copy.data(), count, c, &leftover);
  // Any bytes the decoder leaves unconsumed at the end are reported as invalid UTF-8, starting at
  // the first unread byte.
  if (leftover > 0) unicode::invalid_utf8(copy.data() + (count - leftover), leftover);
  return c;
}

Cell* to(Cell* cell, Cell* spec, i32 type) {
  const u32 t = type_of(spec);
  Cell* made;
  if (string_type_q(t)) {
    made = series::copy(spec, stack::alloc_slot(), nullptr, false, nullptr);
  } else if (t == TYPE_BINARY) {
    Cell s = *spec;
    const i32 n = series::get_length(&s, false);
    const addr_t at = series::first_of(&s) + static_cast<u32>(series::head_index(&s));
    made = load_utf8_checked(arena::at(at), n);
  } else if (t == TYPE_BLOCK || t == TYPE_PAREN || t == TYPE_HASH) {
    // The source is pushed so it stays reachable while each form call allocates; each element is
    // pushed for the same reason and popped after it is formed.
    Cell* source = stack::push(spec);
    made = stack::alloc_slot();
    make_at(made, 16);
    const i32 n = block::length_from_head(source);
    for (i32 i = 0; i < n; ++i) {
      Cell* element = stack::push(block::abs_cell_at(source, static_cast<i32>(source->data1) + i));
      actions::form(element, made, nullptr, INT32_MAX);
      stack::pop(1);
    }
  } else if (t == TYPE_REFINEMENT) {
    // A refinement is molded for every target type except string!, and formed for string!.
    made = formed(spec, type != TYPE_STRING);
  } else if (t == TYPE_NONE) {
    const Cell type_value = datatype::value(TYPE_STRING);
    script(script_error::bad_to_arg, &type_value, spec);
  } else {
    made = formed(spec, false);
  }
  // The made string gets the requested type, so file!, url! and the rest all share this path.
  cell::set_type(made, static_cast<u32>(type));
  *cell = *made;
  return cell;
}

Cell* make(Cell* cell, Cell* spec, i32 type) {
  const u32 t = type_of(spec);
  if (t == TYPE_INTEGER || t == TYPE_FLOAT) {
    const i32 n = capacity_of(spec);
    if (n < 0) script(script_error::out_of_range, spec);
    // The cell is marked unset before allocating, so a collection during alloc_bytes finds no
    // stale value in it.
    cell->header = TYPE_UNSET;
    // An integer or float spec gives an empty string whose buffer has room for n bytes and whose
    // head is 0.
    const addr_t node = memory::alloc_bytes(n);
    *cell = Cell{static_cast<u32>(type), 0, node, 0};
    return cell;
  }
  // For binary!, a money! spec is refused and every other spec is converted as binary! to would
  // convert it.
  if (type == TYPE_BINARY) {
    if (t == TYPE_MONEY) {
      const Cell type_value = datatype::value(TYPE_BINARY);
      script(script_error::bad_make_arg, &type_value, spec);
    }
    return binary::to(cell, spec, type);
  }
  return to(cell, spec, type);
}

Cell* eval_path(Cell* parent, Cell* element, Cell* value, const EvalPathArgs& args) {
  const u32 t = type_of(element);
  if (t == TYPE_INTEGER) {
    if (value == nullptr) return series::pick(parent, integer::get(element), element);
    return series::poke(parent, integer::get(element), value, element);
  }
  // A word element is always an invalid path for a string.
  if (t == TYPE_WORD) {
    const Cell p = args.path ? *args.path : Cell{TYPE_NONE, 0, 0, 0};
    script(script_error::invalid_path, &p, element);
  }
  if (value == nullptr) {
    // Reading a non-integer element gives what select finds after it.
    return select(parent, element, FindArgs{});
  }
  Cell* found = find(parent, element, FindArgs{});
  if (type_of(found) == TYPE_NONE) {
    const Cell p = args.path ? *args.path : Cell{TYPE_NONE, 0, 0, 0};
    script(script_error::bad_path_set, &p, element);
  }
  // Setting writes at position 2 of the found series, which is the codepoint just after the match.
  Cell index{TYPE_INTEGER, 0, 2, 0};
  return series::poke(found, 2, value, &index);
}

void init() {
  using datatype::inherit;
  // Both append and insert map to string_edit::insert, which tells them apart by args.append;
  // slots left out come from inherit.
  datatype::register_(
      TYPE_STRING, TYPE_SERIES, "string!",
      datatype::entries({{Slot::make, &make}, {Slot::to, &to}, {Slot::form, &form},
                         {Slot::mold, &mold}, {Slot::eval_path, &eval_path},
                         {Slot::compare, &compare}, {Slot::append, &string_edit::insert},
                         {Slot::change, &string_edit::change}, {Slot::find, &find},
                         {Slot::insert, &string_edit::insert}, {Slot::select, &select},
                         {Slot::sort, &string_edit::sort}, {Slot::swap, &string_edit::swap},
                         {Slot::take, &string_edit::take}, {Slot::trim, &string_edit::trim}},
                        inherit));
}

}  // namespace zel::string
