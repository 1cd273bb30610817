// Code of the boot library. The library is interpreted, but the tracing tools see it as compiled
// code: no step event comes from inside it. Its blocks, parens and paths carry the series flag
// `boot_code`, set once on every series loaded from the boot sources; copies made with
// block::copy_cells keep it (function bodies are such copies), so it also marks the bodies of
// the library's functions.
#pragma once
#include "runtime/cell.h"
#include "runtime/memory.h"

namespace zel::boot_code {

inline bool is(const Cell* code) {
  return (memory::series_of(code->data2)->flags & series_flag::boot_code) != 0;
}

// Flags the block and every block, paren and path in it, at any depth.
void mark(const Cell* block);

}  // namespace zel::boot_code
