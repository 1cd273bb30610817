// Series positions: the index rules every series follows, and the series! actions that
// block!, string! and image! (and through them every series type) inherit.
//
// A series cell: payload 1 the head index in units (signed; may lie past the tail after the
// buffer was shortened through another value), 2 the buffer node, 3 per-type extra. Readers
// clamp the head where the rules say so and never read or write past the tail.
#pragma once
#include "runtime/cell.h"
#include "runtime/memory.h"

namespace zel::series {

inline u32 unit_shift_of(const Cell* s) {
  const u32 unit = memory::unit_of(memory::series_of(s->data2));
  return unit == 16 ? 4 : (unit == 8 ? 3 : unit >> 1);
}
inline addr_t first_of(const Cell* s) { return memory::series_of(s->data2)->offset; }
inline i32 head_index(const Cell* s) { return static_cast<i32>(s->data1); }

bool at_tail_q(const Cell* s);
i32 abs_length_q(const Cell* s);
bool move_head(Cell* s, i32 n);
i32 get_length(Cell* s, bool whole);
i32 get_position(i32 base);
// Clamps the head index to the absolute length (written back).
void clamp_head(Cell* s);
// The count a /part argument gives for series s: an integer!, or a position in the same
// buffer; anything else raises `invalid-refine-arg`.
i32 part_count(const Cell* s, const Cell* part);
// The last position at or before `position` on the record grid of `step` units through
// `anchor`: searches with /skip test record starts only, in either direction.
inline i32 grid_at_or_before(i32 position, i32 anchor, i32 step) {
  const i32 off = (position - anchor) % step;
  return position - (off < 0 ? off + step : off);
}

// The series! actions.
Cell* head_q();
Cell* tail_q();
Cell* index_q();
i32 length_q(Cell* s);
Cell* at();
Cell* skip();
Cell* back();
Cell* next();
Cell* head();
Cell* tail();
Cell* pick(Cell* s, i32 index, Cell* index_cell);
Cell* poke(Cell* s, i32 index, Cell* value, Cell* index_cell);
Cell* copy(Cell* s, Cell* result, Cell* part, bool deep, Cell* types);

void init();

}  // namespace zel::series
