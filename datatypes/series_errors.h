// The error ids the series actions raise that runtime/fire.h does not list yet, and raisers for
// their refinement and argument errors. None of them returns.
#pragma once
#include "runtime/cell.h"

namespace zel::series_errors {
// Catalog positions not in runtime/fire.h yet.
inline constexpr int bad_refines_id = 27;  // script
inline constexpr int move_bad = 60;        // script
inline constexpr int too_long = 61;        // script
inline constexpr int no_cycle = 9;         // internal

[[noreturn]] void invalid_refine_arg(const char* refinement, const Cell* value);
[[noreturn]] void out_of_range(const Cell* value);
[[noreturn]] void out_of_range(i32 value);
[[noreturn]] void bad_refines();
[[noreturn]] void invalid_arg(const Cell* value);
[[noreturn]] void no_memory();
[[noreturn]] void not_done();
}  // namespace zel::series_errors
