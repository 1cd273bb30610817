// Tail reservation, part copies and pattern fill for series buffers.
#include "runtime/series.h"

#include <cstring>

#include "runtime/roots.h"

namespace zel {

// A zero size asks expand_series_copy for its default growth; b is replaced because the expanded
// buffer may not be the old one.
Cell* series::alloc_tail_cell(addr_t b) {
  if (memory::buffer(b)->tail + sizeof(Cell) > memory::data_end(b)) {
    b = memory::expand_series_copy(b, 0);
  }
  SeriesBuffer* s = memory::buffer(b);
  Cell* c = arena::as<Cell>(s->tail);
  c->header = TYPE_UNSET;
  s->tail += sizeof(Cell);
  return c;
}

addr_t series::alloc_tail_bytes(addr_t b, i32 n) {
  const SeriesBuffer* s = memory::buffer(b);
  // Widened to 64 bits so that tail + n cannot wrap around 32 bits.
  if (static_cast<u64>(s->tail) + static_cast<u32>(n) > memory::data_end(b)) {
    const i64 used = static_cast<i64>(s->tail) - s->offset;
    // The growth request is sized from the larger of the buffer size and n, and from the bytes in
    // use plus n.
    b = memory::expand_series_copy(b, memory::grown_size(s->size > n ? s->size : n, used + n));
  }
  SeriesBuffer* t = memory::buffer(b);
  const addr_t old_tail = t->tail;
  t->tail += static_cast<u32>(n);
  return old_tail;
}

addr_t series::copy_part(addr_t node, i32 start, i32 count) {
  // alloc_bytes may run the collector and move the node, so the node is rooted and its series is
  // fetched again only after the allocation.
  const NodeRoot keep(node);
  const u32 unit = memory::unit_of(memory::series_of(node));
  const addr_t copy = memory::alloc_bytes(count * static_cast<i32>(unit));
  const SeriesBuffer* from = memory::series_of(node);
  SeriesBuffer* to = memory::series_of(copy);
  to->flags = (from->flags & ~(series_flag::owned | series_flag::big | series_flag::fixed)) |
              (to->flags & series_flag::big);
  const u32 bytes = static_cast<u32>(count) * unit;
  // start and count are in units: with unit 4, start 3 and count 2, this copies 8 bytes from byte
  // 12 of the source.
  std::memcpy(arena::at(to->offset), arena::at(from->offset + static_cast<u32>(start) * unit), bytes);
  to->tail = to->offset + bytes;
  return copy;
}

addr_t memory::fill_pattern(addr_t start, i32 unit, i32 count) {
  const i64 total = static_cast<i64>(unit) * count;
  if (count <= 0 || total <= unit) return start + static_cast<u32>(total > 0 ? total : 0);
  u8* base = arena::at(start);
  i64 done = unit;
  // Each pass copies the first done bytes right after themselves, so source and target never
  // overlap: unit 3 and count 5 give total 15, copies of 3 and 6 bytes, then the last 3.
  while (total - done >= done) {
    std::memcpy(base + done, base, static_cast<size_t>(done));
    done *= 2;
  }
  std::memcpy(base + done, base, static_cast<size_t>(total - done));
  return start + static_cast<u32>(total);
}

}  // namespace zel
