// vector! element access, the maker with its spec forms, and conversion to a block.
#include "datatypes/vector.h"

#include <cmath>

#include "datatypes/block.h"
#include "datatypes/float.h"
#include "datatypes/registry.h"
#include "datatypes/vector_elements.h"
#include "runtime/fire.h"
#include "runtime/roots.h"
#include "runtime/stack.h"
#include "runtime/symbols.h"

namespace zel::vector {

using namespace detail;

namespace {

// Copies the prototype and the spec into locals and raises script bad-make-arg with both. The
// prototype is reported only when it is a datatype value; otherwise vector! itself is named.
[[noreturn]] void bad_make_arg(const Cell* prototype, const Cell* spec) {
  const Cell p = type_of(prototype) == TYPE_DATATYPE ? *prototype : datatype::value(TYPE_VECTOR);
  const Cell s = *spec;
  fire(ErrorCategory::script, script_error::bad_make_arg, &p, &s);
}

// Raises script invalid-spec-field with a copy of the whole spec block.
[[noreturn]] void invalid_spec_field(const Cell* spec) {
  const Cell s = *spec;
  fire(ErrorCategory::script, script_error::invalid_spec_field, &s);
}

[[noreturn]] void invalid_arg(const Cell* value) {
  const Cell v = *value;
  fire(ErrorCategory::script, script_error::invalid_arg, &v);
}

// The element type a type word names (compared without regard to case), or 0.
u32 element_type_of_word(const Cell* word) {
  static constexpr struct {
    const char* name;
    u32 type;
  } kNames[] = {{"integer!", TYPE_INTEGER},
                {"char!", TYPE_CHAR},
                {"float!", TYPE_FLOAT},
                {"percent!", TYPE_PERCENT}};
  // The word's symbol and each interned table name both go through resolve before comparing, so
  // the match is made on the resolved symbols and not on the raw ids.
  const i32 symbol = symbol_table::resolve(static_cast<i32>(word->data2));
  for (const auto& n : kNames) {
    const i32 length = static_cast<i32>(__builtin_strlen(n.name));
    if (symbol == symbol_table::resolve(symbol_table::make(n.name, length))) return n.type;
  }
  return 0;
}

// float! accepts 32 or 64 bits, and integer! and char! accept 8, 16 or 32 bits. Any other size,
// such as 64 for integer!, leads to bad-make-arg. percent! never reaches this check.
bool width_allowed_q(u32 type, i32 bits) {
  if (type == TYPE_FLOAT) return bits == 32 || bits == 64;
  return bits == 8 || bits == 16 || bits == 32;
}

// The defaults describe an empty vector of 32-bit integers, which is exactly what make builds from
// a bare count.
struct Layout {
  u32 type = TYPE_INTEGER;
  i32 width = 4;
  i32 count = 0;
  Cell values{TYPE_NONE, 0, 0, 0};  // a block of values, or none
};

// Reads an explicit spec: type word, bit size, then a count, a block of values, or both.
Layout explicit_layout(Cell* prototype, Cell* spec) {
  // n counts from the spec's head, so a spec block positioned past its start is read only from
  // there on. Fewer than two cells cannot hold a type word plus anything after it.
  const i32 n = block::length_from_head(spec);
  const i32 head = static_cast<i32>(spec->data1);
  if (n < 2) bad_make_arg(prototype, spec);
  const auto at = [&](i32 i) { return block::abs_cell_at(spec, head + i); };
  Layout layout;
  layout.type = element_type_of_word(at(0));
  if (layout.type == 0) bad_make_arg(prototype, spec);
  i32 next = 1;
  // percent! is always stored at 8 bytes. An integer right after its type word is skipped as a bit
  // size without being checked, so [percent! 16 2] gives a count of 2 whatever the 16 says.
  if (layout.type == TYPE_PERCENT) {
    layout.width = 8;
    if (type_of(at(1)) == TYPE_INTEGER) next = 2;
  } else {
    // Other types need an integer bit size second, e.g. 16 gives width 2.
    if (type_of(at(1)) != TYPE_INTEGER) invalid_spec_field(spec);
    const i32 bits = static_cast<i32>(at(1)->data2);
    if (!width_allowed_q(layout.type, bits)) bad_make_arg(prototype, spec);
    layout.width = bits / 8;
    next = 2;
  }
  // After the type and size comes a count, optionally followed by a value block, or else a value
  // block alone. A count followed by something other than a block is taken on its own. Nothing at
  // all, or any other cell, raises invalid-spec-field.
  if (next < n && type_of(at(next)) == TYPE_INTEGER) {
    layout.count = static_cast<i32>(at(next)->data2);
    if (next + 1 < n && type_of(at(next + 1)) == TYPE_BLOCK) layout.values = *at(next + 1);
  } else if (next < n && type_of(at(next)) == TYPE_BLOCK) {
    layout.values = *at(next);
  } else {
    invalid_spec_field(spec);
  }
  return layout;
}

// The first value fixes the element type at its default width, so [1.5 2.5] gives float! at 8
// bytes. An empty block gives the default empty integer layout. The later values are checked in
// build.
Layout implicit_layout(Cell* spec) {
  Layout layout;
  if (block::length_from_head(spec) == 0) return layout;
  const u32 t = type_of(block::head_cell(spec));
  if (t != TYPE_INTEGER && t != TYPE_CHAR && !float_type_q(t)) {
    const Cell type_value = datatype::value(t);
    fire(ErrorCategory::script, script_error::invalid_type, &type_value);
  }
  layout.type = t;
  layout.width = default_width(t);
  layout.values = *spec;
  return layout;
}

// The element count is the larger of the number of given values and the requested count. So
// [integer! 32 5 [1 2]] makes five elements, the last three of them zero. The vector is made in a
// stack slot, filled, copied into cell, and then the slot is popped.
Cell* build(Cell* cell, const Layout& layout) {
  Cell values = layout.values;
  const CellRoot keep(values);
  const i32 given = type_of(&values) == TYPE_BLOCK ? block::length_from_head(&values) : 0;
  const i32 size = given >= layout.count ? given : layout.count;
  // The byte size is computed in 64 bits, so 600000000 elements at width 4 raise no-memory instead
  // of wrapping.
  if (static_cast<i64>(size) * layout.width > INT32_MAX) {
    fire(ErrorCategory::internal, internal_error::no_memory);
  }
  Cell* made = make_at(stack::alloc_slot(), size, layout.type, layout.width);
  SeriesBuffer* s = memory::series_of(made->data2);
  for (i32 i = 0; i < given; ++i) {
    const Cell* v = block::abs_cell_at(&values, static_cast<i32>(values.data1) + i);
    // Each value must be exactly the element type. An integer! in a float vector raises
    // invalid-arg; it is not converted.
    if (type_of(v) != layout.type) invalid_arg(v);
    set_element(s->offset + static_cast<u32>(i * layout.width), v, layout.width);
  }
  // Bytes from the last given value up to size are zeroed, and the tail is set to cover all size
  // elements.
  if (size > 0) {
    memory::fill(s->offset + static_cast<u32>(given * layout.width),
                 s->offset + static_cast<u32>(size * layout.width), 0);
    s->tail = s->offset + static_cast<u32>(size * layout.width);
  }
  *cell = *made;
  stack::pop(1);
  return cell;
}

}  // namespace

i32 default_width(u32 type) { return float_type_q(type) ? 8 : 4; }

// Float and percent elements come back as a 64-bit float cell whatever their stored width. Integer
// and char elements go through read_element, so a one-byte 0xE9 reads back as 233 in a char vector
// and as -23 in an integer vector.
Cell* get_value(addr_t address, i32 size, u32 type) {
  if (float_type_q(type)) {
    const Cell c = float_cell(type, read_float(address, size));
    return stack::push(&c);
  }
  const Cell c{type, 0, static_cast<u32>(read_element(address, size, type)), 0};
  return stack::push(&c);
}

// Integer and char values keep only their low width bytes, so 300 stored in an 8-bit vector reads
// back as 44.
void set_element(addr_t address, const Cell* value, i32 size) {
  const u32 t = type_of(value);
  if (t == TYPE_INTEGER || t == TYPE_CHAR) {
    write_int(address, size, static_cast<i32>(value->data2));
  } else if (float_type_q(t)) {
    write_float(address, size, float_of(value));
  } else {
    const Cell type_value = datatype::value(t);
    fire(ErrorCategory::script, script_error::invalid_type, &type_value);
  }
}

// A capacity below 1 still allocates one unit. The cell stays unset until the buffer exists; it
// then takes head 0, the node and the element type.
Cell* make_at(Cell* cell, i32 capacity, u32 type, i32 width) {
  cell->header = TYPE_UNSET;
  const addr_t node = memory::alloc_series(capacity < 1 ? 1 : capacity, width, 0);
  *cell = Cell{TYPE_VECTOR, 0, node, type};
  return cell;
}

// Each element is pushed by get_value, appended, and popped at once, so during the loop the stack
// holds only the new block. The block is sized for at least one cell even when nothing follows the
// head.
Cell* to_block(Cell* vector, Cell* block) {
  Cell v = *vector;
  const CellRoot keep(v);
  const i32 head = head_of(&v);
  const i32 n = count_of(&v) - head;
  Cell* made = block::push_only_star(n < 1 ? 1 : n);
  for (i32 i = 0; i < n; ++i) {
    Cell* element = get_value(element_at(&v, head + i), width_of(&v), v.data3);
    block::append_cell(made, element);
    stack::pop(1);
  }
  *block = *made;
  stack::pop(1);
  return block;
}

// An integer or float spec is a count, checked by float_::to_integer_checked, of zeroed 32-bit
// integers. A block whose first cell is a word type, from TYPE_WORD through TYPE_GET_WORD, is an
// explicit spec; any other block is a list of values. Any other spec type raises not-done.
Cell* make(Cell* prototype, Cell* spec, i32) {
  const u32 t = type_of(spec);
  Layout layout;
  if (t == TYPE_INTEGER || t == TYPE_FLOAT) {
    layout.count = float_::to_integer_checked(spec);
  } else if (t == TYPE_BLOCK) {
    Cell s = *spec;
    const bool word_first = block::length_from_head(&s) > 0 &&
                            type_of(block::head_cell(&s)) >= TYPE_WORD &&
                            type_of(block::head_cell(&s)) <= TYPE_GET_WORD;
    layout = word_first ? explicit_layout(prototype, &s) : implicit_layout(&s);
  } else {
    fire(ErrorCategory::internal, internal_error::not_done);
  }
  return build(prototype, layout);
}

}  // namespace zel::vector
