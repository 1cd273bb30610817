// The record of one lexer run and the shared cell buffer in which runs build values and track
// their open levels (blocks, parens, maps, paths, point literals).
//
// Invariants:
// - Runs nest only: a run started from a callback of another stacks its cells above the outer
//   run's tail and is linked in front of it in the chain of active runs; a run is unlinked on
//   every way out, an error included.
// - Cell positions are indexes into the buffer, so growing (moving) it invalidates no run.
// - An open level is a marker cell (type kLevelMarker): data1 = distance back to the enclosing
//   level's start, data2 = level type (for a point level `point2D!` with the separator count in
//   the high 16 bits), data3 = byte offset of its opening token. The level's cells follow it.
#pragma once
#include <memory>

#include "services/lexer_events.h"
#include "services/lexer_token.h"
#include "services/lexer_word_table.h"

namespace zel::lexer {

inline constexpr u8 kLevelMarker = 31;
// Set in a marker's header once the level is closed while no level builder is registered: the
// cell then only records the closed level's type (data2); it is the lexer's record, not a value.
inline constexpr u32 kClosedLevel = 1u << 8;

struct LexerState {
  LexerState* next = nullptr;    // the run started from a callback of this one
  LexerState* parent = nullptr;  // the enclosing run
  u32 head = 0;                  // first cell of this run
  u32 level_start = 0;           // first cell of the innermost open level
  u32 tail = 0;                  // next free cell
  const u8* input_start = nullptr;
  const u8* input_end = nullptr;
  const u8* position = nullptr;
  const u8* token_end = nullptr;
  i32 line = 1;
  i32 new_lines = 0;    // LFs read before and in the current token
  i32 kind = -1;        // TypeId a scanner chose for its loader, -1 none
  i32 type = 0;         // datatype of the current token (0 none)
  u8 entry_state = 0;
  u8 previous_state = 0;
  i32 error_type = 0;   // level type behind a missing-delimiter error
  i32 last_type = 0;
  const u8* brace_start = nullptr;
  i32 brace_depth = 0;
  u32 brace_flags = 0;
  i32 point_new_lines = 0;
  Trace trace{};
  bool load = false;          // values are built
  bool prescan = false;
  bool quiet_stop = false;    // an error stopped the run without being raised
  bool string_source = false; // consumed lengths count code points
  std::unique_ptr<WordTable> words;  // made at the first word loaded
};

// Cell buffer: made at first use, grown (moved) by doubling.
struct CellBuffer {
  Cell* cells = nullptr;
  u32 capacity = 0;
};
extern CellBuffer cell_buffer;
// Makes room for `needed` cells; raises internal no-memory when that fails.
void grow_cells(u32 needed);

inline Cell* cell_at(u32 index) { return cell_buffer.cells + index; }

// Appends a zeroed cell to the run (new-line flag when new lines preceded the token).
inline Cell* new_cell(LexerState& s) {
  if (s.tail >= cell_buffer.capacity) grow_cells(s.tail + 1);
  Cell* c = cell_buffer.cells + s.tail++;
  *c = Cell{s.new_lines > 0 ? kNewLineFlag : 0, 0, 0, 0};
  return c;
}
void drop_cells(LexerState& s, u32 from);  // tail back to `from`

// Levels.
bool in_level_q(const LexerState& s);
Cell* innermost_marker(LexerState& s);  // null at the top level
u8 level_type_of(const Cell* marker);
void open_level(LexerState& s, u8 type, const u8* start, const u8* end);
// `type` is the closing type, or -1 to close whatever is open. Answers the closed level's type
// (0 when a callback declined). The close event starts at the level's opener.
i32 close_level(LexerState& s, const u8* end, i32 type, bool silent);

}  // namespace zel::lexer
