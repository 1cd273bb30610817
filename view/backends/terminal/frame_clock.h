// The event loop's clock: a monotonic 64-bit tick count (nanoseconds of the steady clock), so
// differences never wrap however long the process runs.
#pragma once
#include "runtime/arena.h"

namespace zel::gui {

i64 get_ticks();
// Milliseconds from `start` (a get_ticks value) to now.
double elapsed_ms(i64 start);

}  // namespace zel::gui
