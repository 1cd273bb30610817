// What tests observe of the symbol table below the language. Nothing in the product calls these:
// they are the test interface of the module (see README, Conventions).
#pragma once
#include "runtime/arena.h"

namespace zel::symbol_table::probe {

// The global table's hashtable node (0 before `init`).
addr_t table();
// The symbols made so far.
i32 count();

}  // namespace zel::symbol_table::probe
