// The call trace of a caught error: the `stack` field of an error! holds, while it travels, the
// depth of the frame stack where it was raised; `fill_stack` turns that depth into the block of
// the words naming the function calls that were open, read from the frames the unwinding has
// just removed (they stay intact until new frames are opened, so this runs at once when the
// error is caught).
#pragma once
#include "runtime/cell.h"

namespace zel::error {

// Expands the `stack` field of an error! holding a frame depth into the call words, and copies
// system/state/source-files into `files` when that list is not empty; any other value is left
// alone.
void fill_stack(Cell* error);

}  // namespace zel::error
