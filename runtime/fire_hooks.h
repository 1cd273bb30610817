// What `fire` needs from the layers above the runtime, set by them at start-up: the maker of the
// error! value an error carries (the datatypes' error module, once the error prototype exists)
// and the listener told of it before it unwinds (the evaluator's tracer). With no maker, or
// while the maker answers null (no error catalog), the error carries its category, id and
// arguments alone.
#pragma once
#include "runtime/cell.h"
#include "runtime/error_catalog.h"

namespace zel::fire_hooks {

struct Hooks {
  // Makes the error! value of a raised error, with `where` and `stack` filled from the current
  // call; answers a temporary address, or null when error values cannot be made yet.
  Cell* (*make_value)(ErrorCategory category, int id, const Cell* arg1, const Cell* arg2,
                      const Cell* arg3) = nullptr;
  // Hears the error! value once made, before the error unwinds.
  void (*heard)(const Cell* error) = nullptr;
};

extern Hooks hooks;

}  // namespace zel::fire_hooks
