// pair!: makers, make and to, text, comparison, coordinate access, sign actions, random
// coordinates and the registration.
#include "datatypes/float.h"
#include "datatypes/pair.h"

#include <cmath>
#include <cstring>

#include "datatypes/block.h"
#include "datatypes/constants.h"
#include "datatypes/integer.h"
#include "datatypes/pair_actions.h"
#include "datatypes/point.h"
#include "datatypes/point_cells.h"
#include "datatypes/registry.h"
#include "datatypes/string.h"
#include "runtime/fire.h"
#include "runtime/stack.h"
#include "services/lexer_entry.h"
#include "services/random.h"

namespace zel::pair {

namespace {

[[noreturn]] void malconstruct(const Cell* spec) {
  const Cell s = *spec;
  fire(ErrorCategory::syntax, syntax_error::malconstruct, &s);
}

bool number_cell_q(const Cell* c) {
  return type_of(c) == TYPE_INTEGER || type_of(c) == TYPE_FLOAT;
}

Cell* fill(Cell* result, i32 x, i32 y) {
  *result = Cell{TYPE_PAIR, 0, static_cast<u32>(x), static_cast<u32>(y)};
  return result;
}

Cell* make(Cell* result, Cell* spec, i32) {
  switch (type_of(spec)) {
    // An integer fills both coordinates, and a float is truncated first, so 2.5 gives 2x2.
    case TYPE_INTEGER: return fill(result, integer::get(spec), integer::get(spec));
    case TYPE_FLOAT: {
      const i32 n = get_int(spec);
      return fill(result, n, n);
    }
    case TYPE_BLOCK: {
      Cell b = *spec;
      // A block needs at least two leading integers or floats; any values after them are ignored.
      // For example, [3 4.7] gives 3x4.
      if (block::length_from_head(&b) < 2) malconstruct(spec);
      const Cell* v = block::head_cell(&b);
      if (!number_cell_q(&v[0]) || !number_cell_q(&v[1])) malconstruct(spec);
      return fill(result, get_int(&v[0]), get_int(&v[1]));
    }
    case TYPE_POINT2D: {
      const float x = point::component(spec, 0);
      const float y = point::component(spec, 1);
      // A non-finite coordinate of a point raises invalid-arg before it is truncated.
      if (!std::isfinite(x) || !std::isfinite(y)) {
        const Cell s = *spec;
        fire(ErrorCategory::script, script_error::invalid_arg, &s);
      }
      return fill(result, point_float::truncate(x), point_float::truncate(y));
    }
    // A pair answers the spec cell itself rather than `result`.
    case TYPE_PAIR: return spec;
    case TYPE_STRING: {
      // A string must load as a pair; any other loaded value falls through to bad-to-arg.
      const Cell value = lexer::load_scalar(spec);
      if (type_of(&value) == TYPE_PAIR) return fill(result, x_of(&value), y_of(&value));
      [[fallthrough]];
    }
    default: {
      const Cell type = datatype::value(TYPE_PAIR);
      const Cell s = *spec;
      fire(ErrorCategory::script, script_error::bad_to_arg, &type, &s);
    }
  }
}

i32 form(Cell* value, Cell* out, Cell*, i32 budget) {
  // 24 bytes hold the longest case: 11 characters for "-2147483648", plus "x", plus 11 more. No
  // terminator is written, since the length is passed.
  char text[24];
  const char* x = integer::form_c(x_of(value));
  const size_t nx = std::strlen(x);
  std::memcpy(text, x, nx);
  text[nx] = 'x';
  const char* y = integer::form_c(y_of(value));
  const size_t ny = std::strlen(y);
  std::memcpy(text + nx + 1, y, ny);
  const i32 n = static_cast<i32>(nx + 1 + ny);
  string::concatenate_literal_part(out, text, n);
  return budget - n;
}

i32 mold(Cell* value, Cell* out, const MoldArgs& args, i32 budget, i32) {
  return form(value, out, args.part, budget);
}

i32 compare(Cell* value1, Cell* value2, i32 op) {
  if (type_of(value2) == TYPE_POINT2D) {
    // Compared as a point, on a copy: the pair itself stays a pair wherever it lives.
    Cell p = *value1;
    point2D::make_at(&p, static_cast<float>(x_of(value1)), static_cast<float>(y_of(value1)));
    return point2D::compare(&p, value2, op);
  }
  // Pairs are ordered by x first and then by y, so 1x5 is less than 2x0.
  if (type_of(value2) != TYPE_PAIR) return -2;
  const auto order = [](i32 a, i32 b) { return a < b ? -1 : (a > b ? 1 : 0); };
  const i32 by_x = order(x_of(value1), x_of(value2));
  return by_x != 0 ? by_x : order(y_of(value1), y_of(value2));
}

Cell* random(Cell* value, const RandomArgs& args) {
  if (args.seed) {
    // With /seed, the bits of x and y are XORed into the seed, and the value becomes unset!.
    random::seed(value->data2 ^ value->data3);
    return cell::set_type(value, TYPE_UNSET);
  }
  // Each coordinate is replaced by a random integer drawn with that coordinate as its argument.
  // When random::int_ answers nothing, feature-na is raised.
  for (u32* word : {&value->data2, &value->data3}) {
    const std::optional<i32> r = random::int_(args.secure, static_cast<i32>(*word));
    if (!r) fire(ErrorCategory::internal, internal_error::feature_na);
    *word = static_cast<u32>(*r);
  }
  return value;
}

Cell* absolute() {
  // The first argument is changed in place on the stack.
  Cell* p = stack::argument(0);
  p->data2 = static_cast<u32>(integer::abs(x_of(p)));
  p->data3 = static_cast<u32>(integer::abs(y_of(p)));
  return p;
}

Cell* coordinate(const Cell* p, int i) { return integer::push(i == 0 ? x_of(p) : y_of(p)); }

Cell* eval_path(Cell* parent, Cell* element, Cell* value, const EvalPathArgs& args) {
  int i = -1;
  if (type_of(element) == TYPE_INTEGER) {
    const i32 n = integer::get(element);
    // Only the integers 1 and 2 select a coordinate; any other integer, or a word that is not a
    // component, raises invalid-path.
    if (n == 1 || n == 2) i = n - 1;
  } else {
    i = point::word_component(element, 2);
  }
  if (i < 0) {
    const Cell p = args.path ? *args.path : constants::none_value;
    const Cell e = *element;
    fire(ErrorCategory::script, script_error::invalid_path, &p, &e);
  }
  if (value == nullptr) return coordinate(parent, i);
  if (type_of(value) != TYPE_INTEGER) {
    const Cell type = datatype::value(type_of(value));
    fire(ErrorCategory::script, script_error::invalid_type, &type);
  }
  (i == 0 ? parent->data2 : parent->data3) = value->data2;
  return value;
}

Cell* pick(Cell* value, i32 index, Cell* index_cell) {
  const u32 t = type_of(index_cell);
  if (t >= TYPE_WORD && t <= TYPE_GET_WORD) {
    const int i = point::word_component(index_cell, 2);
    if (i < 0) {
      const Cell w = *index_cell;
      const Cell p = *value;
      fire(ErrorCategory::script, script_error::cannot_use, &w, &p);
    }
    // A component word is mapped onto the 1-based index, so both kinds of index meet the same
    // range check.
    index = i + 1;
  }
  if (index != 1 && index != 2) {
    const Cell i = *index_cell;
    fire(ErrorCategory::script, script_error::out_of_range, &i);
  }
  return coordinate(value, index - 1);
}

Cell* reverse(Cell* value, Cell*, Cell*) {
  const u32 x = value->data2;
  value->data2 = value->data3;
  value->data3 = x;
  return value;
}

}  // namespace

Cell* make_at(Cell* c, i32 x, i32 y) {
  // Only the type is set; the rest of the header and data1 are kept.
  cell::set_type(c, TYPE_PAIR);
  c->data2 = static_cast<u32>(x);
  c->data3 = static_cast<u32>(y);
  return c;
}

Cell* make_in(Cell* block, i32 x, i32 y) {
  Cell* c = block::alloc_tail(block);
  *c = Cell{TYPE_PAIR, 0, 0, 0};
  return make_at(c, x, y);
}

Cell* push(i32 x, i32 y) {
  const Cell c{TYPE_PAIR, 0, static_cast<u32>(x), static_cast<u32>(y)};
  return stack::push(&c);
}

i32 get_int(const Cell* c) {
  // Anything that is not an integer is read as a float and truncated.
  return type_of(c) == TYPE_INTEGER ? integer::get(c) : point_float::truncate(float_::get(c));
}

void to_point2D(i32 index) {
  Cell* c = stack::argument(index);
  // The pair argument is replaced in place by a point with float coordinates.
  point2D::make_at(c, static_cast<float>(x_of(c)), static_cast<float>(y_of(c)));
}

Cell* negate(Cell* value) {
  // The negation is done in unsigned arithmetic, so it wraps: negating -2147483648 gives
  // -2147483648 back.
  value->data2 = 0u - value->data2;
  value->data3 = 0u - value->data3;
  return value;
}

void init() {
  // `to` shares make's handler, and the arithmetic and bitwise slots come from pair_actions.
  datatype::register_(
      TYPE_PAIR, 0, "pair!",
      datatype::entries(
          {{Slot::make, &make}, {Slot::random, &random}, {Slot::to, &make}, {Slot::form, &form},
           {Slot::mold, &mold}, {Slot::eval_path, &eval_path}, {Slot::compare, &compare},
           {Slot::absolute, &absolute}, {Slot::add, &action::add},
           {Slot::divide, &action::divide}, {Slot::multiply, &action::multiply},
           {Slot::negate, &negate}, {Slot::remainder, &action::remainder},
           {Slot::round, &action::round}, {Slot::subtract, &action::subtract},
           {Slot::and_tilde, &action::and_tilde}, {Slot::or_tilde, &action::or_tilde},
           {Slot::xor_tilde, &action::xor_tilde}, {Slot::pick, &pick},
           {Slot::reverse, &reverse}},
          datatype::absent));
}

}  // namespace zel::pair
