// The hand-over from start-up to the console. When the boot environment defines the console
// launcher (`system/console/launch`, a function), start-up calls it and the console does the
// rest. Until the console exists, this minimal hand-over stands in for it: with a script named
// on the command line (the first argument that does not begin with "--") it loads the file,
// skips its `Zel [...]` header, and evaluates the rest; with no script it does nothing.
// It answers the exit status (start.h lists them).
#pragma once

namespace zel::startup {

int hand_over();

}  // namespace zel::startup
