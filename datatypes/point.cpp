// point2D! and point3D!: makers, make and to, texts, component access, random components and
// the registrations.
#include "datatypes/float.h"
#include "datatypes/point.h"

#include <strings.h>

#include "datatypes/block.h"
#include "datatypes/constants.h"
#include "datatypes/integer.h"
#include "datatypes/point_cells.h"
#include "datatypes/registry.h"
#include "datatypes/string.h"
#include "runtime/fire.h"
#include "runtime/murmur.h"
#include "runtime/stack.h"
#include "runtime/symbols.h"
#include "services/lexer_entry.h"
#include "services/random.h"

namespace zel::point {

namespace {

[[noreturn]] void bad_to_arg(u32 type, const Cell* spec) {
  const Cell t = datatype::value(type);
  const Cell s = *spec;
  fire(ErrorCategory::script, script_error::bad_to_arg, &t, &s);
}

// Only integer! and float! count as numbers here, so percent! and every other type is refused.
bool number_cell_q(const Cell* c) {
  return type_of(c) == TYPE_INTEGER || type_of(c) == TYPE_FLOAT;
}

// The block needs at least as many values from its head as the point has dimensions, and extra
// values are ignored: [1 2 3] makes the 2D point (1, 2). A short block or a non-number raises
// syntax malconstruct with the spec.
Cell* from_block(u32 type, Cell* result, Cell* spec) {
  Cell b = *spec;
  const int dims = dims_of(type);
  if (block::length_from_head(&b) < dims) {
    const Cell s = *spec;
    fire(ErrorCategory::syntax, syntax_error::malconstruct, &s);
  }
  const Cell* v = block::head_cell(&b);
  float c[3] = {0, 0, 0};
  for (int i = 0; i < dims; ++i) {
    if (!number_cell_q(&v[i])) {
      const Cell s = *spec;
      fire(ErrorCategory::syntax, syntax_error::malconstruct, &s);
    }
    c[i] = number_of(&v[i]);
  }
  *result = Cell{type, 0, 0, 0};
  return make_at(result, type, c[0], c[1], c[2]);
}

Cell* make(u32 type, Cell* result, Cell* spec) {
  switch (type_of(spec)) {
    // A single number fills every component, so make point3D! 2 gives (2, 2, 2).
    case TYPE_INTEGER: case TYPE_FLOAT: {
      const float f = number_of(spec);
      *result = Cell{type, 0, 0, 0};
      return make_at(result, type, f, f, f);
    }
    case TYPE_BLOCK: return from_block(type, result, spec);
    case TYPE_PAIR: {
      // The pair's signed 32-bit coordinates are converted to float32, and z is 0.
      const float x = static_cast<float>(static_cast<i32>(spec->data2));
      const float y = static_cast<float>(static_cast<i32>(spec->data3));
      *result = Cell{type, 0, 0, 0};
      return make_at(result, type, x, y, 0);
    }
    case TYPE_POINT2D: case TYPE_POINT3D: {
      // A point of the wanted type is answered as the spec cell itself, not written into result. A
      // point3D! cannot become a point2D!; a point2D! becomes a point3D! with z 0.
      if (type_of(spec) == type) return spec;
      if (type == TYPE_POINT2D) bad_to_arg(type, spec);
      const Cell p = *spec;
      *result = Cell{type, 0, 0, 0};
      return make_at(result, type, component(&p, 0), component(&p, 1), 0);
    }
    case TYPE_STRING: {
      // A string is loaded as one scalar and must load as exactly the wanted point type.
      const Cell value = lexer::load_scalar(spec);
      if (type_of(&value) != type) bad_to_arg(type, spec);
      *result = value;
      return result;
    }
    default: bad_to_arg(type, spec);
  }
}

Cell* make2(Cell* result, Cell* spec, i32) { return make(TYPE_POINT2D, result, spec); }
Cell* make3(Cell* result, Cell* spec, i32) { return make(TYPE_POINT3D, result, spec); }

i32 form(Cell* value, Cell* out, Cell*, i32 budget) {
  // written starts at 1 for "(" and the final minus 1 pays for ")", so the budget drops by the
  // whole text: "(1, 2)" costs 6 when each coordinate forms as one digit.
  i32 written = 1;
  string::concatenate_literal(out, "(");
  for (int i = 0; i < dims_of(type_of(value)); ++i) {
    if (i > 0) {
      string::concatenate_literal(out, ", ");
      written += 2;
    }
    const char* text = point_float::form_coordinate(component(value, i));
    string::concatenate_literal(out, text);
    written += static_cast<i32>(std::strlen(text));
  }
  string::concatenate_literal(out, ")");
  return budget - written - 1;
}

i32 mold(Cell* value, Cell* out, const MoldArgs& args, i32 budget, i32) {
  return form(value, out, args.part, budget);
}

Cell* random(Cell* value, const RandomArgs& args) {
  const int dims = dims_of(type_of(value));
  // With /seed, dims * 4 bytes starting at payload word 1 are hashed with murmur3 to seed the
  // generator, and the value becomes unset!.
  if (args.seed) {
    random::seed(hash::murmur3(&value->data1, static_cast<u32>(dims) * 4));
    return cell::set_type(value, TYPE_UNSET);
  }
  for (int i = 0; i < dims; ++i) {
    const float c = component(value, i);
    // Zero components stay zero; each other one is replaced by a random value derived from it.
    if (c == 0.0f) continue;
    set_component(value, i, static_cast<float>(point_float::random_value(c, args.secure)));
  }
  return value;
}

Cell* absolute() {
  Cell* p = stack::argument(0);
  // Clearing bit 31 of each float32 word clears its sign, so -2.5 becomes 2.5 and -0.0 becomes
  // 0.0.
  for (int i = 0; i < dims_of(type_of(p)); ++i) *word_of(p, i) &= 0x7FFFFFFF;
  return p;
}

Cell* negate_point(Cell* value) {
  for (int i = 0; i < dims_of(type_of(value)); ++i) {
    // Subtracting from 0.0f leaves a zero component at +0.0 rather than giving -0.0.
    set_component(value, i, 0.0f - component(value, i));
  }
  return value;
}

// The point type is read from the cell at the arguments base, so one set of actions serves both
// dimension counts.
Cell* add() { return do_math(type_of(stack::arguments()), integer::ADD); }
Cell* subtract() { return do_math(type_of(stack::arguments()), integer::SUBTRACT); }
Cell* multiply() { return do_math(type_of(stack::arguments()), integer::MULTIPLY); }
Cell* divide() { return do_math(type_of(stack::arguments()), integer::DIVIDE); }
Cell* remainder() { return do_math(type_of(stack::arguments()), integer::REMAINDER); }

i32 compare_point(Cell* value1, Cell* value2, i32 op) {
  return compare(type_of(value1), value1, value2, op);
}

Cell* get_component(const Cell* p, int i) {
  Cell f{};
  float_::make_at(&f, component(p, i));
  return stack::push(&f);
}

// An element is either a 1-based integer up to the dimension count or a one-letter word. p/3 on a
// point2D!, or a word that names no component, raises invalid-path with the path, or none when no
// path was given.
Cell* eval_path(Cell* parent, Cell* element, Cell* value, const EvalPathArgs& args) {
  const int dims = dims_of(type_of(parent));
  int i = -1;
  if (type_of(element) == TYPE_INTEGER) {
    const i32 n = integer::get(element);
    if (n >= 1 && n <= dims) i = n - 1;
  } else {
    i = word_component(element, dims);
  }
  if (i < 0) {
    const Cell p = args.path ? *args.path : constants::none_value;
    const Cell e = *element;
    fire(ErrorCategory::script, script_error::invalid_path, &p, &e);
  }
  // Without a value this is a read that pushes the component as a float!. A write accepts only
  // integer! or float! and answers the value written.
  if (value == nullptr) return get_component(parent, i);
  if (!number_cell_q(value)) {
    const Cell type = datatype::value(type_of(value));
    fire(ErrorCategory::script, script_error::invalid_type, &type);
  }
  set_component(parent, i, number_of(value));
  return value;
}

Cell* pick(Cell* value, i32 index, Cell* index_cell) {
  const int dims = dims_of(type_of(value));
  const u32 t = type_of(index_cell);
  // A word index is turned into its 1-based position; a word that names no component raises
  // cannot-use with the word and the point.
  if (t >= TYPE_WORD && t <= TYPE_GET_WORD) {
    const int i = word_component(index_cell, dims);
    if (i < 0) {
      const Cell w = *index_cell;
      const Cell p = *value;
      fire(ErrorCategory::script, script_error::cannot_use, &w, &p);
    }
    index = i + 1;
  }
  // An index outside 1 to the dimension count raises out-of-range with the index cell.
  if (index < 1 || index > dims) {
    const Cell i = *index_cell;
    fire(ErrorCategory::script, script_error::out_of_range, &i);
  }
  return get_component(value, index - 1);
}

Cell* reverse(Cell* value, Cell*, Cell*) {
  const int last = dims_of(type_of(value)) - 1;
  // The first and last component words are exchanged, so (1, 2, 3) becomes (3, 2, 1) and the 2D
  // (1, 2) becomes (2, 1).
  const u32 first = *word_of(value, 0);
  *word_of(value, 0) = *word_of(value, last);
  *word_of(value, last) = first;
  return value;
}

void register_point(u32 type, const char* name, action_fn::Make make_fn) {
  // Points register with parent 0 and every unlisted slot absent, and the same maker serves both
  // make and to.
  datatype::register_(
      type, 0, name,
      datatype::entries(
          {{Slot::make, make_fn}, {Slot::random, &random}, {Slot::to, make_fn},
           {Slot::form, &form}, {Slot::mold, &mold}, {Slot::eval_path, &eval_path},
           {Slot::compare, &compare_point}, {Slot::absolute, &absolute}, {Slot::add, &add},
           {Slot::divide, &divide}, {Slot::multiply, &multiply}, {Slot::negate, &negate_point},
           {Slot::remainder, &remainder}, {Slot::round, &point::round},
           {Slot::subtract, &subtract}, {Slot::pick, &pick}, {Slot::reverse, &reverse}},
          datatype::absent));
}

}  // namespace

int word_component(const Cell* word, int dims) {
  const u32 t = type_of(word);
  // Any word type from word! to get-word! is accepted. The name must be one letter, x, y or z in
  // either case, and z gives -1 on a point2D! because its index 2 is not below 2.
  if (t < TYPE_WORD || t > TYPE_GET_WORD) return -1;
  i32 length = 0;
  const char* name = symbol_table::name(static_cast<i32>(word->data2), &length);
  if (length != 1) return -1;
  const int i = strncasecmp(name, "x", 1) == 0 ? 0
                : strncasecmp(name, "y", 1) == 0 ? 1
                : strncasecmp(name, "z", 1) == 0 ? 2 : -1;
  return i < dims ? i : -1;
}

}  // namespace zel::point

namespace zel::point2D {

// A point2D! is made by the shared maker with z passed as 0.
Cell* make_at(Cell* c, float x, float y) { return point::make_at(c, TYPE_POINT2D, x, y, 0); }

Cell* make_in(Cell* block, float x, float y) {
  // The new tail cell gets a point2D! header with an empty payload before the coordinates are
  // written.
  Cell* c = block::alloc_tail(block);
  *c = Cell{TYPE_POINT2D, 0, 0, 0};
  return make_at(c, x, y);
}

Cell* push(float x, float y) {
  Cell c{TYPE_POINT2D, 0, 0, 0};
  make_at(&c, x, y);
  return stack::push(&c);
}

// number_of reads an integer! or float! cell as float32.
float get_float(const Cell* c) { return point::number_of(c); }
Cell* do_math(int op) { return point::do_math(TYPE_POINT2D, op); }
Cell* negate(Cell* value) { return point::negate_point(value); }
i32 compare(Cell* value1, Cell* value2, i32 op) {
  return point::compare(TYPE_POINT2D, value1, value2, op);
}
void init() { point::register_point(TYPE_POINT2D, "point2D!", &point::make2); }

}  // namespace zel::point2D

namespace zel::point3D {

Cell* make_at(Cell* c, float x, float y, float z) {
  return point::make_at(c, TYPE_POINT3D, x, y, z);
}

Cell* make_in(Cell* block, float x, float y, float z) {
  Cell* c = block::alloc_tail(block);
  *c = Cell{TYPE_POINT3D, 0, 0, 0};
  return make_at(c, x, y, z);
}

Cell* push(float x, float y, float z) {
  Cell c{TYPE_POINT3D, 0, 0, 0};
  make_at(&c, x, y, z);
  return stack::push(&c);
}

float get_float(const Cell* c) { return point::number_of(c); }
Cell* do_math(int op) { return point::do_math(TYPE_POINT3D, op); }
Cell* negate(Cell* value) { return point::negate_point(value); }
i32 compare(Cell* value1, Cell* value2, i32 op) {
  return point::compare(TYPE_POINT3D, value1, value2, op);
}
void init() { point::register_point(TYPE_POINT3D, "point3D!", &point::make3); }

}  // namespace zel::point3D
