// The number of bytes the memory manager has in use: every handed-out node (4 bytes each), the
// used part of every series frame (from its first buffer to its first free byte) and the
// footprint of every big frame. It reads the frames only and allocates nothing.
#pragma once

namespace zel::memory_in_use {

double bytes();

}  // namespace zel::memory_in_use
