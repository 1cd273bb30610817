// Raising language errors: every runtime routine reports a language error through `fire` with a
// category, an id (its position in the category of the error catalog) and up to three argument
// cells. `fire` never returns.
#pragma once
#include "runtime/cell.h"

namespace zel {

// Categories of the error catalog, by their index in `system/catalog/errors`.
enum class ErrorCategory : u8 {
  throw_ = 0, note, syntax, script, math, access, reserved1, reserved2, user, internal
};

// Ids of the internal category, by position.
namespace internal_error {
inline constexpr int no_memory = 4;
inline constexpr int wrong_mem = 5;
inline constexpr int stack_overflow = 6;
inline constexpr int too_deep = 8;
}  // namespace internal_error

// An error in flight: what `fire` raised, until the error value is made from it.
struct FiredError {
  ErrorCategory category;
  int id;
  Cell args[3];
};

[[noreturn]] void fire(ErrorCategory category, int id, const Cell* arg1 = nullptr,
                       const Cell* arg2 = nullptr, const Cell* arg3 = nullptr);

}  // namespace zel
