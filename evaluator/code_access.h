// Inline access to the cells of a block-like value by absolute index, for the interpreter's hot
// paths. Addresses answered are temporaries: refetch them after anything that allocates.
#pragma once
#include "runtime/cell.h"
#include "runtime/memory.h"

namespace zel::interpreter {

inline Cell* cells_of(const Cell* block) {
  return arena::as<Cell>(memory::series_of(block->data2)->offset);
}
inline Cell* cell_at(const Cell* block, i32 i) { return cells_of(block) + i; }
// The absolute index of the tail.
inline i32 tail_index(const Cell* block) {
  const SeriesBuffer* b = memory::series_of(block->data2);
  return static_cast<i32>((b->tail - b->offset) / sizeof(Cell));
}
// The block's index moved back to its tail when past it, as block::head_cell moves it, before a
// run of its expressions; answers the tail.
inline i32 clamp_to_tail(Cell* block) {
  const i32 end = tail_index(block);
  if (static_cast<i32>(block->data1) > end) block->data1 = static_cast<u32>(end);
  return end;
}

}  // namespace zel::interpreter
