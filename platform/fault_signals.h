// Processor faults and terminating signals. Faults (SIGSEGV, SIGBUS, SIGILL, SIGFPE) are handled
// on an alternate stack: the terminal is restored, the runtime-error report is written with
// async-signal-safe writes only, and the process ends with the error code as exit status:
// SIGSEGV 1 "access violation" (19 "stack error or overflow" at the stack's guard), SIGILL 17,
// SIGFPE 13 / 14 for integer divide-by-zero / overflow and 33 "FPU error" otherwise, SIGBUS 34.
// Ctrl-C (SIGINT) ends the process quietly with status 0; SIGTERM, SIGHUP and SIGQUIT restore
// the terminal and then take their default action. SIGPIPE is ignored, so a closed reader is
// an ordinary write error.
#pragma once
#include <cstdint>

#include "runtime/arena.h"

namespace zel::platform {

// Installs the handlers and the calling thread's alternate stack. Once, at process start-up.
void install_fault_handlers();
// Gives the calling thread its own alternate signal stack and records its stack bounds for the
// overflow test; every thread that runs runtime code calls it once.
void install_signal_stack();

// The runtime error code of a fault signal (si_code from siginfo; fault address and the
// thread's stack bounds decide an overflow).
i32 fault_code(int signal, int si_code, std::uintptr_t fault_address, std::uintptr_t stack_low);

// The terminal restore hook: the console's raw mode registers a function that puts the terminal
// back; it must be async-signal-safe (tcsetattr and write are). Null unregisters.
void set_terminal_restore(void (*restore)());
void restore_terminal();

}  // namespace zel::platform
