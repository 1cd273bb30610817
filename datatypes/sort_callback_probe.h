// What tests swap of the sort comparator's caller below the language. Nothing in the product calls
// these: they are the test interface of the module (see README, Conventions).
#pragma once
#include "datatypes/sort_callback.h"

namespace zel::sort_callback::probe {

// Installs the caller of comparator functions; null restores the interpreter's.
void set_caller(Caller caller);

}  // namespace zel::sort_callback::probe
