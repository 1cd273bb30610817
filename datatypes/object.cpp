// Objects: making them and class ids.
#include "datatypes/object.h"

#include "datatypes/context.h"

namespace zel::object {

namespace {
u32 last_class = kFirstRuntimeClass;
}  // namespace

Cell* create(Cell* cell, i32 slots) {
  cell->header = TYPE_UNSET;
  const addr_t node = context::create(slots, false, true, 0, context::OBJECT);
  *cell = Cell{TYPE_OBJECT, node, 0, 0};
  *context::owner(node) = *cell;
  return cell;
}

u32 get_new_id() { return ++last_class; }

}  // namespace zel::object
