// What the interpreter needs to call a routine! value: the native code at the index the value
// keeps. The evaluator declares it; the boot library's routine registry, above the evaluator,
// defines it (boot/routines/routine_registry.cpp), bound when the layers are linked.
#pragma once
#include "runtime/arena.h"

namespace zel::routines {

using Code = void (*)();

// The code at a 1-based index (the index a routine! value keeps).
Code code(i32 index);

}  // namespace zel::routines
