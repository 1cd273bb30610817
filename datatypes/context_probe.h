// What tests set of a context below the language. Nothing in the product calls these:
// they are the test interface of the module (see README, Conventions).
#pragma once
#include "runtime/cell.h"

namespace zel::context::probe {

// Makes a stack context's words read the cells from `first` on, as during a running call
// (null: no running call).
void set_stack_values(addr_t node, const Cell* first);

}  // namespace zel::context::probe
