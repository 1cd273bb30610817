// The shared cell buffer, the chain of active runs and the open levels (lexer_state.h).
#include <cstring>
#include <new>

#include "datatypes/map.h"
#include "runtime/fire.h"
#include "services/lexer_internal.h"

namespace zel::lexer {

// All nested runs share this buffer and address it by index. Growth moves the cells, so a Cell*
// taken before a new cell may be stale.
CellBuffer cell_buffer;

namespace {

constexpr u32 kInitialCells = 1000;

}  // namespace

// Doubles from the current capacity until `needed` fits: capacity 1000 with 2500 needed becomes
// 4000. The old cells are copied over, and a failed allocation fires the internal no-memory error.
void grow_cells(u32 needed) {
  u32 capacity = cell_buffer.capacity ? cell_buffer.capacity : kInitialCells;
  while (capacity < needed) capacity *= 2;
  Cell* cells = new (std::nothrow) Cell[capacity];
  if (!cells) fire(ErrorCategory::internal, internal_error::no_memory);
  if (cell_buffer.cells) std::memcpy(cells, cell_buffer.cells, sizeof(Cell) * cell_buffer.capacity);
  delete[] cell_buffer.cells;
  cell_buffer = CellBuffer{cells, capacity};
}

void reserve_cells() {
  if (!cell_buffer.cells) grow_cells(kInitialCells);
}

// Only ever shortens the run's tail.
void drop_cells(LexerState& s, u32 from) {
  if (from < s.tail) s.tail = from;
}

// At top level level_start equals head; each open level moves it past its marker.
bool in_level_q(const LexerState& s) { return s.level_start != s.head; }

Cell* innermost_marker(LexerState& s) {
  return in_level_q(s) ? cell_at(s.level_start - 1) : nullptr;
}

u8 level_type_of(const Cell* marker) { return static_cast<u8>(marker->data2 & 0xFFFF); }

bool path_type_q(i32 type) {
  return type == TYPE_PATH || type == TYPE_LIT_PATH || type == TYPE_GET_PATH ||
         type == TYPE_SET_PATH;
}

// The marker records the distance back to the enclosing level's start in data1, the type in data2
// and the opener's byte offset in data3. With head 0 and tail 3, the marker lands at index 3 with
// data1 = 3 and level_start = 4, and closing restores 3 - 3 = 0. Nothing may open inside a point2D
// level, and a trace callback answering false skips the level.
void open_level(LexerState& s, u8 type, const u8* start, const u8* end) {
  const Cell* inner = innermost_marker(s);
  if (inner && level_type_of(inner) == TYPE_POINT2D) throw_error(s, start, end, TYPE_POINT2D);
  if (s.trace.callback && !fire_event(s, Event::open, type, nullptr, start, end)) return;
  const u32 index = s.tail;
  Cell* marker = new_cell(s);
  marker->header |= kLevelMarker;
  marker->data1 = index - s.level_start;
  marker->data2 = type;
  marker->data3 = static_cast<u32>(start - s.input_start);
  s.level_start = index + 1;
  s.entry_state = kStartState;
}

namespace {

// An even number of cells whose keys (every second cell from the first) are of key types.
bool map_content_q(const LexerState& s) {
  const u32 count = s.tail - s.level_start;
  if (count % 2 != 0) return false;
  for (u32 i = 0; i < count; i += 2) {
    if (!map::valid_key_type_q(type_of(cell_at(s.level_start + i)))) return false;
  }
  return true;
}

// -1 closes any level. A block closer also closes a map, and a set-path closer also closes a path.
bool closes_q(i32 closing, u8 level) {
  return closing == -1 || closing == level || (closing == TYPE_BLOCK && level == TYPE_MAP) ||
         (closing == TYPE_SET_PATH && level == TYPE_PATH);
}

// The builder overwrites the marker with the built value and keeps its new-line flag. Otherwise
// the marker stays a level marker flagged closed, so mark_roots still skips it.
void make_level_value(LexerState& s, Cell* marker, u8 type) {
  const u32 count = s.tail - s.level_start;
  const u32 new_line = marker->header & kNewLineFlag;
  const LevelBuilder builder = level_builder();
  if (s.load && builder) {
    builder(marker, cell_at(s.level_start), count, type);
    marker->header = (marker->header & ~kNewLineFlag) | new_line;
  } else {
    marker->header = new_line | kClosedLevel | kLevelMarker;
    marker->data2 = type;
  }
}

}  // namespace

i32 close_level(LexerState& s, const u8* end, i32 type, bool silent) {
  if (!in_level_q(s)) {
    s.error_type = type;
    throw_error(s, nullptr, end, kMissing);
  }
  const u32 marker_index = s.level_start - 1;
  Cell* marker = cell_at(marker_index);
  const u8 level = level_type_of(marker);
  // The trace callback sees the close before the match is checked, so it can tell a closing
  // delimiter that does not match its opener.
  const u8 value_type = (type == -1 || level == TYPE_MAP) ? level : static_cast<u8>(type);
  const u8* opener = s.input_start + marker->data3;
  if (s.trace.callback && !silent &&
      !fire_event(s, Event::close, value_type, nullptr, opener, end)) {
    return 0;
  }
  if (!closes_q(type, level)) {
    s.error_type = level;
    throw_error(s, nullptr, end, kMissing);
  }
  // Read again, because the trace callback may have grown the buffer.
  marker = cell_at(marker_index);
  if (level == TYPE_MAP && s.load && !map_content_q(s)) throw_error(s, opener, end, TYPE_MAP);
  const u32 enclosing_start = marker_index - marker->data1;
  make_level_value(s, marker, value_type);
  s.level_start = enclosing_start;
  // The level's content collapses into its marker cell, which now holds the value.
  s.tail = marker_index + 1;
  s.type = value_type;
  const Cell* enclosing = innermost_marker(s);
  // Back inside an enclosing path, the next token is a path element.
  s.entry_state = (enclosing && path_type_q(level_type_of(enclosing))) ? kPathElementState
                                                                       : kStartState;
  return value_type;
}

}  // namespace zel::lexer
