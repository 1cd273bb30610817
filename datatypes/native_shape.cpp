// Shapes of the natives and actions tables' entries, taken from their spec layouts.
#include "datatypes/native_shape.h"

#include <array>
#include <optional>
#include <vector>

#include "datatypes/context.h"
#include "datatypes/evaluator_calls.h"
#include "datatypes/native.h"
#include "datatypes/natives.h"
#include "datatypes/registry.h"
#include "datatypes/typeset.h"
#include "datatypes/word.h"
#include "runtime/collector.h"
#include "runtime/memory.h"
#include "runtime/series.h"

namespace zel::native_shape {

namespace {

enum class Kind : u8 { argument, refinement, count };

// One fetched cell of a call: an argument with the types it accepts, a refinement, or a count
// (locals, refinements) that decides how many cells follow.
struct Step {
  Kind kind;
  u32 w1, w2, w3;
};
using Shape = std::vector<Step>;

std::array<std::optional<Shape>, natives::kTableSize + 1> native_shapes;
std::array<std::optional<Shape>, native::kActionCount + 1> action_shapes;
// The registered values (header 0 when none), marked by the collector: their spec and context
// series live as long as the runtime.
std::array<Cell, natives::kTableSize + 1> native_values{};
std::array<Cell, native::kActionCount + 1> action_values{};

void mark_values() {
  collector::mark_block(native_values.data(), native_values.data() + native_values.size());
  collector::mark_block(action_values.data(), action_values.data() + action_values.size());
}

Cell* value_slot(u32 type, u32 index) {
  if (type == TYPE_NATIVE) return index < native_values.size() ? &native_values[index] : nullptr;
  return index < action_values.size() ? &action_values[index] : nullptr;
}

std::optional<Shape>* slot(const Cell* value) {
  const u32 index = value->data1;
  if (type_of(value) == TYPE_NATIVE) {
    return index < native_shapes.size() ? &native_shapes[index] : nullptr;
  }
  return index < action_shapes.size() ? &action_shapes[index] : nullptr;
}

// The steps of the value's layout; the `return:` type is left out, since fetching skips it.
Shape shape_of(const Cell* value) {
  const Cell* layout = evaluator_calls::spec_layout(value);
  const SeriesBuffer* s = memory::series_of(layout->data2);
  Shape shape;
  for (const Cell* c = arena::as<Cell>(s->offset) + layout->data1;
       c < arena::as<Cell>(s->tail); ++c) {
    switch (type_of(c)) {
      case TYPE_TYPESET:
        if (!evaluator_calls::return_entry_q(c)) {
          shape.push_back({Kind::argument, c->data1, c->data2, c->data3});
        }
        break;
      case TYPE_REFINEMENT: shape.push_back({Kind::refinement, 0, 0, 0}); break;
      default: shape.push_back({Kind::count, 0, c->data2, 0}); break;
    }
  }
  return shape;
}

// The types a value can have: `any-type!` once the boot definitions made it. The default
// typeset of an untyped argument also holds types no value has (symbol!, context! ...).
Cell value_types() {
  const Cell word = word::load("any-type!");
  const Cell* v = context::get_address(&word);
  if (type_of(v) == TYPE_TYPESET) return *v;
  Cell all{TYPE_TYPESET, 0, 0, 0};
  for (u32 t = 1; t <= datatype::highest(); ++t) typeset::set(&all, t);
  return all;
}

bool accepts_no_more(const Step& given, const Step& own, const Cell& universe) {
  const Cell g{TYPE_TYPESET, given.w1, given.w2, given.w3};
  const Cell o{TYPE_TYPESET, own.w1, own.w2, own.w3};
  for (u32 t = 1; t <= datatype::highest(); ++t) {
    if (typeset::has_q(&universe, t) && typeset::has_q(&g, t) && !typeset::has_q(&o, t)) {
      return false;
    }
  }
  return true;
}

bool step_fits(const Step& given, const Step& own, const Cell& universe) {
  if (given.kind != own.kind) return false;
  if (given.kind == Kind::count) return given.w2 == own.w2;
  return given.kind == Kind::refinement || accepts_no_more(given, own, universe);
}

}  // namespace

void record(const Cell* value) {
  if (std::optional<Shape>* s = slot(value)) *s = shape_of(value);
  static const bool marked = (collector::register_(&mark_values), true);
  (void)marked;
  if (Cell* v = value_slot(type_of(value), value->data1)) *v = *value;
}

const Cell* registered(u32 type, u32 index) {
  const Cell* v = value_slot(type, index);
  return v && v->header != 0 ? v : nullptr;
}

void reset() {
  native_shapes.fill(std::nullopt);
  action_shapes.fill(std::nullopt);
  native_values.fill(Cell{});
  action_values.fill(Cell{});
}

bool fits_q(const Cell* value) {
  const std::optional<Shape>* own = slot(value);
  if (!own || !own->has_value()) return true;
  const Shape given = shape_of(value);
  if (given.size() != (*own)->size()) return false;
  const Cell universe = value_types();
  for (std::size_t i = 0; i < given.size(); ++i) {
    if (!step_fits(given[i], (**own)[i], universe)) return false;
  }
  return true;
}

}  // namespace zel::native_shape
