// Throw and catch by code: the non-local exit of the runtime. A throw carries a 32-bit code and
// is caught by the innermost catch whose level is at least the code (unsigned comparison); the
// catch stores the code in the process record and answers it. A code that reaches the bottom
// frame ends the process: the quiet-exit code kQuietExit with status 0, any other code with
// runtime error 95 "no CATCH for THROW".
//
// Language errors, `throw`, `halt` and `quit` travel this way; frequent exits (return, break)
// must not, a C++ throw costs microseconds.
#pragma once
#include "runtime/arena.h"
#include "runtime/process_record.h"

namespace zel::runtime {

inline constexpr u32 kQuietExit = 0x0BADCAFE;

// The exception object: deliberately a plain code, cheap to copy and to match.
struct Throw {
  u32 code;
};

[[noreturn]] void throw_(u32 code);
// Passes on the code of the throw last caught (the process record's thrown code).
[[noreturn]] void throw_unwind();
// The bottom frame's resume point for a code nothing caught. Never returns.
[[noreturn]] void throw_uncaught(u32 code);

// Runs body with catch level `level`. Answers 0 when body ends normally, else the caught code
// (also left in process.thrown_code). Codes above the level pass through untouched. The caller
// resets process.thrown_code to 0 for a code it handles, or passes it on with throw_unwind.
template <class Body>
u32 catch_(u32 level, Body&& body) {
  try {
    body();
    return 0;
  } catch (const Throw& t) {
    if (t.code > level) throw;
    process.thrown_code = t.code;
    return t.code;
  }
}

// The bottom frame: runs body, catching every code (catch level 0xFFFFFFFF).
template <class Body>
void bottom_frame(Body&& body) {
  try {
    body();
  } catch (const Throw& t) {
    throw_uncaught(t.code);
  }
}

// Makes an exception that escapes anywhere else (another thread, a noexcept function) end the
// process the same way: a Throw as at the bottom frame, an allocation failure as runtime error
// 94, anything else as 99.
void install_uncaught_handler();

}  // namespace zel::runtime
