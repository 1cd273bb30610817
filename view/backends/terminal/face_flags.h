// The words of a face's `flags` facet as the bits of one integer.
#pragma once
#include "runtime/cell.h"

namespace zel::gui {

// A block of flag words (from its position) or one word; any other value is 0. A value that is
// no flag word raises invalid-arg.
u32 get_flags(const Cell* value);

}  // namespace zel::gui
