// The native-stack check of the interpreter: deep recursion must end in the language's
// `stack-overflow` error, never in a fault. Each evaluation level tests the machine stack
// pointer against a limit kept a safety margin above the end of the running thread's stack.
// The limit is set for the calling thread by `set_native_limit` (the evaluator's thread sets it
// at its start); on a thread that never set it, the first check computes it.
#pragma once
#include <cstdint>

#include "runtime/arena.h"

namespace zel::interpreter {

// Until the thread's limit is computed it is the highest address, so that the first check
// takes the slow path and computes it: the hot path is one compare.
inline constexpr std::uintptr_t kLimitUnset = ~std::uintptr_t{0};
inline thread_local std::uintptr_t native_limit = kLimitUnset;

// Computes the limit of the calling thread.
void set_native_limit();
[[noreturn]] void native_overflow();
// The stack pointer is below the limit: computes the limit when it is not set yet, then raises
// if the stack pointer is still below it.
void native_depth_reached(std::uintptr_t sp);

[[gnu::always_inline]] inline void check_native_depth() {
  const auto sp = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  if (sp < native_limit) [[unlikely]] native_depth_reached(sp);
}

// Whether the machine stack has room above the limit for the few levels a walk of one
// expression takes before its own check: a quick road that skips those checks runs only then,
// so that a stack overflow is raised where the walker raises it. False while the limit is not
// computed yet (the walker's first check computes it). `margin`: the bytes those levels take.
[[gnu::always_inline]] inline bool native_room_q(std::uintptr_t margin = 1024) {
  const auto sp = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  return sp - margin >= native_limit;
}

}  // namespace zel::interpreter
