// The screen faces of system/view as the backend keeps them current: the console's size goes
// straight into the first screen face's `size` facet, without change notification (a resize is
// the terminal's news, not a script's request).
#pragma once
#include "runtime/arena.h"

namespace zel::gui {

// Nothing when system/view/screens is not a block holding a face first.
void store_screen_size(i32 columns, i32 rows);

}  // namespace zel::gui
