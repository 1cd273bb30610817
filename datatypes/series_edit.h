// The series! actions that take units out of a series, reorder them or move them between
// series: clear, remove, reverse, move and the raw take that the typed takes of block! and
// string! build on. They work on raw units whatever the unit size (16-byte cells, 1, 2 or 4-byte
// codepoints, bytes).
//
// Every change is reported to the series' owner before and after (series_support.h). Checks and
// errors come before anything is changed. Nothing here keeps a raw buffer address across an
// allocation.
#pragma once
#include "datatypes/action_types.h"
#include "runtime/cell.h"

namespace zel::series_edit {

// Grows the series' buffer so that `bytes` bytes fit after its first used unit, contents kept:
// to twice `bytes` when `twice`, else to exactly `bytes` (rounded up by the memory manager).
// Answers the buffer; `bytes` beyond 2 GB raises internal `no-memory`.
addr_t reserve(Cell* series, u64 bytes, bool twice);

Cell* clear(Cell* series);
// remove: `part` is null without /part; `key` is a cell below the arguments base without /key.
// A key that is not found makes the series cell none!.
Cell* remove(Cell* series, Cell* part, Cell* key);
Cell* reverse(Cell* series, Cell* part, Cell* skip);
// random: /seed seeds the generator from the units' hash (the cell becomes unset!), /only puts
// a randomly picked element in the cell (none! when empty), otherwise shuffles in place.
Cell* random(Cell* series, const RandomArgs& args);
// Moves units from the origin's head to the target's head; answers the target.
Cell* move(Cell* origin, Cell* target, Cell* part);

// The outcome of a raw take.
struct Taken {
  bool none;   // the series was empty: nothing taken, the answer is none!
  bool whole;  // no /part was given
  i32 count;   // units taken
};
// Takes units out of the series and writes a new series of its type holding them (head 0) into
// `result`. Without /part one unit is taken; /part with a count of 0 takes nothing and answers
// an empty series; a negative count takes units before the head.
Taken take(Cell* series, Cell* part, bool last, Cell* result);

}  // namespace zel::series_edit
