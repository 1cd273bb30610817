// Reading fields of the `system` object from C++: the value at system/<names...> as it stands
// now, whatever scripts have done to it. The lookup allocates nothing (the names are those of
// system fields, whose symbols exist from start-up), so it may run while frame records above
// the stack top must stay intact, as when a caught error's call trace is read.
#pragma once
#include <initializer_list>

#include "runtime/cell.h"

namespace zel::system_fields {

// The address of the value at system/<names...>, or null when `system`, or an object on the
// way, is missing or lacks the field. Valid until the next allocation.
Cell* find(std::initializer_list<const char*> names);

// The address of the value of a global word, or null when the word has none. Valid until the
// next allocation.
Cell* global(const char* name);

}  // namespace zel::system_fields
