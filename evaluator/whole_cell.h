// A cell written in one 16-byte store. A cell the hot paths make and then copy whole (stored into
// a value cell, kept, delivered) is read back by one 16-byte load; had it been written field by
// field, that load could not take its bytes from the pending narrower stores and would wait for
// them to retire.
#pragma once
#include <cstring>

#include "runtime/cell.h"

namespace zel::interpreter {

// Writes the cell {header, data1, data2, data3} at `to` (the header in the low half of the
// first eight bytes, as the cell's layout has it on this little-endian target).
[[gnu::always_inline]] inline void write_whole(Cell* to, u32 header, u32 data1, u32 data2,
                                               u32 data3 = 0) {
  using Pair = u64 __attribute__((vector_size(16)));
  const Pair v{header | static_cast<u64>(data1) << 32, data2 | static_cast<u64>(data3) << 32};
  std::memcpy(to, &v, sizeof v);
}

}  // namespace zel::interpreter
