// The program's entry sequence and the start-up that tests share with it.
//
// `boot` brings the runtime and the boot environment up: the runtime's services in their order
// (runtime_init.h), the boot definitions (natives, actions and the pseudo-types their argument
// checks use), then the collector switched on, then the boot segments evaluated in order, which
// build the `system` object. Definitions and segments come from the boot payload in use
// (boot_payload.h), else from the embedded source text. It runs on the evaluator thread. A language error escaping any of
// it is a fault of the build.
//
// `start` is the process entry: process set-up, `boot`, then the hand-over to the console, and
// the end of the process. Exit statuses: 0 after a normal end; 1 for a fatal start-up fault (the
// boot failed); 254 (-2) for a language error that escaped the console itself. The console
// ends the process on its own for `quit` (its status) and a failed script run (1).
#pragma once

namespace zel::startup {

inline constexpr int kStatusFault = 1;
inline constexpr int kStatusUncaught = 254;

// Call once on the evaluator thread, after runtime::init_process.
void boot();

}  // namespace zel::startup

namespace zel::runtime {

[[noreturn]] void start(int argc, char** argv);

}  // namespace zel::runtime
