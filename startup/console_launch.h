// The hand-over from start-up to the console: `cli-console-ctx/launch`, evaluated last, in a
// frame named `launch`. It runs the script named on the command line or the interactive loop;
// the console ends the process itself (through `quit`, or with status 1 after a failed script
// run). When the launch returns, a script ran to its end and start-up ends the process with
// status 0. A language error that escapes it (none of the console's own catches took it) is
// printed and answered as the uncaught-error status.
#pragma once

namespace zel::startup {

int hand_over();

}  // namespace zel::startup
