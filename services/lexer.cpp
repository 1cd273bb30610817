// Lexer runs (lexer.h): linking a run into the chain of active runs, running the token loop,
// the end-of-input checks and the delivery of the values.
#include "services/lexer.h"
#include "services/lexer_probe.h"

#include "datatypes/block.h"
#include "runtime/collector.h"
#include "services/lexer_collection.h"
#include "services/lexer_internal.h"

namespace zel::lexer {

namespace {

LexerState* g_active = nullptr;

// Keeps a run linked in the chain for exactly its lifetime.
class RunLink {
 public:
  explicit RunLink(LexerState& s) : s_(s) {
    s.parent = g_active;
    if (g_active) g_active->next = &s;
    s.head = s.level_start = s.tail = g_active ? g_active->tail : 0;
    g_active = &s;
  }
  ~RunLink() {
    g_active = s_.parent;
    if (g_active) g_active->next = nullptr;
  }
  RunLink(const RunLink&) = delete;
  RunLink& operator=(const RunLink&) = delete;

 private:
  LexerState& s_;
};

u32 code_points(const u8* p, const u8* end) {
  u32 n = 0;
  for (; p < end; ++p) n += (*p & 0xC0) != 0x80;
  return n;
}

// An open level at the end of the input: the missing-delimiter error (paths: their kind in
// prescan mode).
void check_open_levels(LexerState& s) {
  const Cell* marker = innermost_marker(s);
  if (!marker) return;
  const u8 level = level_type_of(marker);
  if (s.prescan && s.entry_state == kPathElementState && path_type_q(level)) {
    s.type = level;
    return;
  }
  s.error_type = level;
  throw_error(s, s.input_start + marker->data3, s.input_end, kMissingAtEnd);
}

// Appends the run's top-level values (only the first with `one` and not `wrap`) to the block;
// each cell is read after the block's growth, which may run the collector.
void append_values(LexerState& s, Cell* into, u32 count) {
  for (u32 i = 0; i < count; ++i) {
    Cell* target = block::alloc_tail(into);
    *target = *cell_at(s.head + i);
  }
}

// The top-level values complete so far: those before the first open level's marker.
u32 completed_values(const LexerState& s) {
  u32 i = s.head;
  while (i < s.tail && type_of(cell_at(i)) != kLevelMarker) ++i;
  return i - s.head;
}

void deliver(LexerState& s, Cell* result, const ScanOptions& options) {
  const u32 count = s.tail - s.head;
  if (options.into) {
    append_values(s, options.into, options.one && !options.wrap && count > 1 ? 1 : count);
    if (result) *result = *options.into;
    return;
  }
  if (!result) return;
  if (options.one && !options.wrap) {
    *result = count ? *cell_at(s.head) : Cell{TYPE_NONE, 0, 0, 0};
    return;
  }
  const LevelBuilder builder = level_builder();
  if (builder) builder(result, cell_at(s.head), count, TYPE_BLOCK);
}

}  // namespace

LexerState* probe::active_run() { return g_active; }

i32 scan(Cell* result, const u8* input, u32 size, const ScanOptions& options, u32* consumed) {
  const CollectorHold hold(options);
  reserve_cells();
  LexerState s;
  RunLink link(s);
  s.input_start = s.position = s.token_end = input;
  s.input_end = input + size;
  s.load = !options.prescan && !options.scan;
  s.prescan = options.prescan;
  s.trace = options.trace;
  s.string_source = options.string_source;
  try {
    scan_tokens(s, options.one, options.prescan);
    if (!(s.quiet_stop && !s.load)) check_open_levels(s);
    if (s.load) deliver(s, result, options);
  } catch (const QuietStop&) {
    if (s.load && result) *result = Cell{TYPE_NONE, 0, 0, 0};
  } catch (...) {
    if (s.load && options.into) append_values(s, options.into, completed_values(s));
    s.tail = s.head;
    throw;
  }
  if (consumed) {
    *consumed = s.string_source ? code_points(s.input_start, s.position)
                                : static_cast<u32>(s.position - s.input_start);
  }
  return s.type;
}

void mark_roots() {
  for (LexerState* s = g_active; s; s = s->parent) {
    for (u32 i = s->head; i < s->tail; ++i) {
      Cell* c = cell_at(i);
      if (type_of(c) != kLevelMarker) collector::mark_block(c, c + 1);
    }
  }
}

}  // namespace zel::lexer
