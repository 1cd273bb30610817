// Runtime errors: the numbered faults that end the process with the runtime-error report
// ("*** Runtime Error <code>: <message>" and "*** at: <address>h"), and the orderly end of the
// process. Code 0 is the quiet exit: no report, status 0. Exit statuses are the code's low 8 bits.
#pragma once
#include <cstdint>

#include "runtime/arena.h"

namespace zel::runtime {

inline constexpr i32 kErrorOutOfMemory = 94;
inline constexpr i32 kErrorNoCatch = 95;
inline constexpr i32 kErrorAssertion = 98;
inline constexpr i32 kErrorUnknown = 99;
inline constexpr i32 kErrorNoCaseMatch = 100;
inline constexpr i32 kErrorNoSwitchMatch = 101;

// The message of a runtime error code; "unknown error code!" for a code outside the table.
const char* error_message(i32 code);

// Prints the report for a non-zero code, restores the terminal, frees the tracked heap and ends
// the process with the code as exit status.
[[noreturn]] void error(i32 code, std::uintptr_t address);

// Frees every tracked heap block; the last step before the process ends.
void quit();

// The code address just after the call in the function that calls this one.
[[gnu::always_inline]] inline const void* caller_address() { return __builtin_return_address(0); }

}  // namespace zel::runtime
