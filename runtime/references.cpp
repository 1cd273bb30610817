// Reference slots: the slot block, its free list threaded through free slots, growth by
// doubling.
#include "runtime/references.h"

#include "runtime/collector.h"
#include "runtime/memory.h"
#include "runtime/roots.h"

namespace zel::references {

namespace {

Cell block{};  // block! cell of the slot block; payload 2 its node, 0 before init
i32 free_head = -1;

Cell* slots() { return arena::as<Cell>(memory::series_of(block.data2)->offset); }

// Turns every slot from index k to the end of the data area into a free slot, chained in index
// order, and makes k the free head.
void thread_from(i32 k) {
  SeriesBuffer* s = memory::series_of(block.data2);
  const i32 count = s->size / static_cast<i32>(sizeof(Cell));
  Cell* c = slots();
  for (i32 i = k; i < count; ++i) {
    c[i] = Cell{TYPE_INTEGER, 0, static_cast<u32>(i + 1 < count ? i + 1 : -1), 0};
  }
  s->tail = memory::data_end(memory::buffer_of(block.data2));
  free_head = k;
}

}  // namespace

void init() {
  block = Cell{TYPE_BLOCK, 0, 0, 0};
  block.data2 = memory::alloc_cells(kInitialSlots);
  thread_from(0);
}

i32 add(const Cell* value) {
  Cell copy = *value;
  if (free_head == -1) {
    const CellRoot keep(copy);
    const i32 old_count = capacity();
    memory::expand_series_copy(memory::buffer_of(block.data2), 0);
    thread_from(old_count);
  }
  const i32 index = free_head;
  Cell* slot = slots() + index;
  free_head = static_cast<i32>(slot->data2);
  *slot = copy;
  return index + 1;
}

Cell* get(i32 handle) { return slots() + (handle - 1); }

void remove(i32 handle) {
  if (handle < 1 || handle > capacity()) return;
  slots()[handle - 1] = Cell{TYPE_INTEGER, 0, static_cast<u32>(free_head), 0};
  free_head = handle - 1;
}

void mark_roots() {
  if (block.data2) collector::mark_block_value(&block);
}

i32 capacity() {
  if (block.data2 == 0) return 0;
  return memory::series_of(block.data2)->size / static_cast<i32>(sizeof(Cell));
}

}  // namespace zel::references
