// The routine registry: the native code behind every routine! of the boot environment, found by
// name. The boot sources give each routine its spec (with its doc strings) and name the code it
// runs; the registry only holds the code. Each unit that supplies routines has one table, listed
// once in routine_tables.cpp, in a fixed order: a routine's index is its place in that order.
//
// Calling convention (the one natives use): the caller opens a frame, pushes the routine's
// arguments in spec order from stack::arguments()[0] on and calls the code; the code leaves its
// result in arguments[0] (stack::set_last) and raises errors with fire().
#pragma once
#include <initializer_list>
#include <span>
#include <string_view>

#include "evaluator/routine_code.h"
#include "runtime/cell.h"

namespace zel::routines {

struct Entry {
  const char* name;
  Code code;
};

// The 1-based index of the routine named `name`, or 0 when no unit supplies it.
i32 find(std::string_view name);
const Entry& entry(i32 index);

// Runs the routine named `name` (a literal) on the arguments in a native frame of its own and
// pushes its result; null, with nothing run, when no unit supplies it. Code that may run where
// an optional unit is not built in reaches that unit's routines this way.
Cell* call(const char* name, std::initializer_list<const Cell*> args);

}  // namespace zel::routines
