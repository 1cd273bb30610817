// Raisers for the refinement and argument errors of the series actions. None of them returns.
#pragma once
#include "runtime/cell.h"

namespace zel::series_errors {
[[noreturn]] void invalid_refine_arg(const char* refinement, const Cell* value);
[[noreturn]] void out_of_range(const Cell* value);
[[noreturn]] void out_of_range(i32 value);
[[noreturn]] void bad_refines();
[[noreturn]] void invalid_arg(const Cell* value);
[[noreturn]] void no_memory();
[[noreturn]] void not_done();
}  // namespace zel::series_errors
