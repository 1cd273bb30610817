// Making routine! values while the boot environment is built. The boot sources write
//
//     name: routine [spec ...] [code-name]
//
// where the body block holds one word: the name under which the routine registry keeps the
// native code. During boot the word `routine` holds a routine that makes such values; once the
// boot is over the same routine only raises the internal error `routines`, since a script
// cannot supply native code.
#pragma once

namespace zel::routines {

// Binds the global word `routine` to the maker; the boot is then in progress.
void install_maker();
// Called when the last boot segment has run: from now on `routine` refuses.
void end_boot();

}  // namespace zel::routines
