// Widening a string buffer in place from one unit to a larger one (1 to 2, 1 to 4, 2 to 4).
//
// Every used unit is rewritten at the larger size, zero-extended, from the last to the first so
// that no second buffer is needed; the tail moves accordingly and the unit bits take the new
// size. When the data area is too small for the widened content plus one more unit, the buffer
// is first replaced by one that is large enough (contents copied; the node follows, so every
// value sharing the node sees the widened buffer). A buffer never narrows.
//
// Each function takes and returns a buffer header address: the returned buffer is the one to go
// on with. Growth may run the collector; the buffer must be reachable through its node.
#pragma once
#include "runtime/arena.h"

namespace zel::unicode {

addr_t widen_1_2(addr_t buffer);
addr_t widen_1_4(addr_t buffer);
addr_t widen_2_4(addr_t buffer);

// Widens to `to` (2 or 4) from the buffer's own unit; a buffer already that wide or wider is
// returned as it is.
addr_t widen_to(addr_t buffer, u32 to);

}  // namespace zel::unicode
