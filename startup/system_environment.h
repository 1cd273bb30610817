// The host's part of building the `system` object, run right after the boot segment that makes
// it: the fields whose values come from the runtime or the process rather than from boot
// source text.
//
// - `system/words`: the global context seen as an object (class -1, no event table), which
//   becomes the context's owner.
// - `system/catalog/errors`: the error catalog's `errors` object.
// - `system/options/path`: the current directory as a file! ending in "/" (none when the
//   directory cannot be named).
// - `system/options/cache`: the cache directory as a file! (platform/cache_dir.h), none when
//   there is none to use; never a shared folder, no fallback.
// - `system/script/args`: the command line after the program's own path, quoted so that the
//   argument splitter gives the arguments back (platform/command_line.h); none without
//   arguments.
// - `system/options/boot`: the program's own path (string!); `system/options/args`: a block
//   of the arguments after it, as strings, straight from the process's argument vector.
// - the money printer reads `system/options/money-digits` from then on, each time it writes.
#pragma once

namespace zel::startup {

// Fills the fields; `system` must hold the object of the system segment.
void fill_system_environment();

// Sets `system/options/boot` and `system/options/args` from the argument vector, after the
// boot library's split of the command line: quoting cannot carry every argument through that
// split (an argument holding a double quote, for one), the vector can.
void fill_argument_values();

}  // namespace zel::startup
