// Path access without the walk, for callers that have the value already (a planned set-path
// whose value expression cannot raise). Each function does what the walk would, or nothing.
#pragma once
#include "runtime/cell.h"

namespace zel::interpreter {

// Stores the value through a set-path of words over objects (`point/x:`, `box/size/x:`) when
// the walk would store it into a field of an object without change handler; false, having
// changed nothing, when the walk must run (another shape or holder, a missing field, a handler
// to tell). Never raises, never allocates.
bool store_path_direct(const Cell* path, const Cell& value);

}  // namespace zel::interpreter
