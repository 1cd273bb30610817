// Marking: sets the mark flag of every reachable buffer and visits each cell series once.
//
// Cell ranges still to be visited wait on an explicit work stack; the public entry points push
// their work and drain the stack unless a drain is already running further up (a hook that
// marks from inside a drain only adds work), so nesting depth of the data never reaches the
// native stack. Ranges point into buffers, which do not move while marking runs.
#include <vector>

#include "runtime/collector.h"
#include "runtime/collector_internal.h"
#include "runtime/externals.h"
#include "runtime/memory.h"

namespace zel::collector {

namespace detail {
bool nodes_moved = false;
}  // namespace detail

namespace {

struct Range {
  Cell* first;
  Cell* end;
};

std::vector<Range> work;
bool draining = false;
// Fixed buffers marked this cycle: no sweep visits them, so their marks are cleared at the end.
std::vector<addr_t> fixed_marked;

SlotMarker hashtable_marker = nullptr;
SlotMarker image_marker = nullptr;

constexpr u32 kStackValuesFlag = 0x00400000;  // context!: values live on the evaluation stack
constexpr u32 kEventSeriesFlag = 0x00001000;  // event!: payload 2 is a series to mark

void push_cells(addr_t b) {
  const SeriesBuffer* s = memory::buffer(b);
  if (memory::unit_of(s) != sizeof(Cell) || s->tail <= s->offset) return;
  work.push_back({arena::as<Cell>(s->offset), arena::as<Cell>(s->tail)});
}

// Marks the node and queues its cells when newly marked.
void series(u32* slot) {
  if (*slot && mark_node(slot)) push_cells(memory::buffer_of(*slot));
}

void node(u32* slot) {
  if (*slot) mark_node(slot);
}

void hashtable(u32* slot) {
  if (*slot == 0) return;
  if (hashtable_marker) hashtable_marker(slot);
  else mark_node(slot);
}

void function_like(Cell* c) {
  series(&c->data2);
  series(&c->data3);
}

void mark_cell(Cell* c) {
  switch (type_of(c)) {
    case TYPE_BLOCK: case TYPE_PAREN: case TYPE_PATH: case TYPE_LIT_PATH: case TYPE_SET_PATH:
    case TYPE_GET_PATH:
      series(&c->data2);
      break;
    case TYPE_STRING: case TYPE_FILE: case TYPE_URL: case TYPE_TAG: case TYPE_EMAIL: case TYPE_REF:
    case TYPE_SYMBOL:
      node(&c->data2);
      node(&c->data3);
      break;
    case TYPE_CONTEXT:
      hashtable(&c->data1);
      if (!(c->header & kStackValuesFlag)) series(&c->data2);
      break;
    case TYPE_WORD: case TYPE_SET_WORD: case TYPE_LIT_WORD: case TYPE_GET_WORD:
    case TYPE_REFINEMENT:
      series(&c->data1);  // the context
      break;
    case TYPE_NATIVE: case TYPE_ACTION:
      function_like(c);
      break;
    case TYPE_OP: {
      const u32 wrapped = (c->header >> 16) & 0xFF;
      if (wrapped == TYPE_FUNCTION || wrapped == TYPE_ROUTINE) series(&c->data1);
      function_like(c);
      break;
    }
    case TYPE_FUNCTION: case TYPE_ROUTINE:
      series(&c->data1);
      function_like(c);
      break;
    case TYPE_BITSET: case TYPE_VECTOR: case TYPE_BINARY:
      node(&c->data2);
      break;
    case TYPE_OBJECT: case TYPE_ERROR: case TYPE_PORT:
      series(&c->data1);
      node(&c->data3);
      break;
    case TYPE_HASH: case TYPE_MAP:
      series(&c->data2);
      hashtable(&c->data3);
      break;
    case TYPE_HANDLE:
      if (static_cast<i32>(c->data3) >= 0) externals::mark(static_cast<i32>(c->data3), nullptr);
      break;
    case TYPE_IMAGE:
      if (c->data2) {
        mark_node(&c->data2);
        if (image_marker) image_marker(&c->data2);
      }
      break;
    case TYPE_EVENT:
      if (c->header & kEventSeriesFlag) series(&c->data2);
      break;
    default:
      break;
  }
}

void drain() {
  if (draining) return;
  draining = true;
  while (!work.empty()) {
    const Range r = work.back();
    work.pop_back();
    for (Cell* c = r.first; c < r.end; ++c) mark_cell(c);
  }
  draining = false;
}

}  // namespace

bool mark_node(u32* slot) {
  u32 n = *slot;
  if (n == 0) return false;
  const addr_t b = arena::word(n);
  SeriesBuffer* s = memory::buffer(b);
  if (detail::nodes_moved && s->node != n) {
    n = s->node;
    *slot = n;
  }
  if (s->flags & series_flag::mark) return false;
  s->flags |= series_flag::mark;
  if (s->flags & series_flag::fixed) fixed_marked.push_back(b);
  return true;
}

void unmark_node(u32 n) { memory::series_of(n)->flags &= ~series_flag::mark; }

u32 forward_node(u32 n) {
  if (!detail::nodes_moved || n == 0) return n;
  return memory::series_of(n)->node;
}

void mark_series(u32* slot) {
  series(slot);
  drain();
}

void mark_block_value(Cell* value) { mark_series(&value->data2); }

// A context's series holds the context! cell (word table, values) and the owner cell; marking
// its cells by type marks exactly those.
void mark_context(u32* slot) { mark_series(slot); }

void mark_block(Cell* first, Cell* end) {
  if (first < end) work.push_back({first, end});
  drain();
}

void set_hashtable_marker(SlotMarker marker) { hashtable_marker = marker; }
void set_image_marker(SlotMarker marker) { image_marker = marker; }

void detail::unmark_fixed_buffers() {
  for (const addr_t b : fixed_marked) memory::buffer(b)->flags &= ~series_flag::mark;
  fixed_marked.clear();
}

}  // namespace zel::collector
