// Marking: marks the node of every reachable buffer (collector_marks.h) and visits each cell
// series once.
//
// Cell ranges still to be visited wait on an explicit work stack; the public entry points push
// their work and drain the stack unless a drain is already running further up (a hook that
// marks from inside a drain only adds work), so nesting depth of the data never reaches the
// native stack. Ranges point into buffers, which do not move while marking runs.
//
// Marking is bound by memory latency: each cell series reached costs a load of its buffer
// header, far from the cell that names it. (A buffer without cells to visit costs no load: its
// mark is beside the arena, in a dense map mostly found in the caches.) So the node slots of cell
// series met while cells are visited go through a pipeline: a slot entering it unmarked has its
// node word read and the buffer's header prefetched; some slots later the buffer is marked and
// its cells queued. Many header loads are then in flight at once. (Node words are dense, 16 to a
// cache line, and mostly found in the caches: a stage that prefetched them first cost more
// instructions than it saved waiting.) The pipeline holds slots inside cell ranges and slots
// handed to queue_series, all inside buffers and so as stable as the ranges; slots handed to
// mark_node and mark_series are marked at once. A drain ends when the work stack and the
// pipeline are both empty. Marking is a set operation, so the order this gives changes nothing.
//
// The pipeline only pays on a heap larger than the caches: on a small one every load hits and
// the pipeline's bookkeeping is pure overhead. So a cycle over a small heap (see
// detail::large_heap) marks each slot at once, as it meets it, with no pipeline. The choice is
// made per cycle and holds for every drain in it.
//
// On a heap larger still a drain that runs long engages more markers on the marking workers
// (collector_sharing.h). Each thread marks through its own Tracer (work stack, pipeline), found by
// the thread-local `current`; a mark is set with a plain atomic store, not a read-modify-write,
// so two markers may both find a buffer unmarked and both visit its cells, which marking, being
// idempotent, allows. Long ranges are visited in chunks, so that the rest of a long block can be
// handed over.
#include <array>
#include <atomic>

#include "runtime/collector.h"
#include "runtime/collector_internal.h"
#include "runtime/collector_marks.h"
#include "runtime/collector_sharing.h"
#include "runtime/externals.h"
#include "runtime/hashtable.h"
#include "runtime/memory.h"

namespace zel::collector {

namespace detail {
bool nodes_moved = false;
bool large_heap = false;
}  // namespace detail

namespace {

using detail::Range;
using detail::WorkStack;
namespace sharing = detail::sharing;
namespace marks = detail::marks;

SlotMarker hashtable_marker = nullptr;
SlotMarker image_marker = nullptr;

constexpr u32 kStackValuesFlag = 0x00400000;  // context!: values live on the evaluation stack
constexpr u32 kEventSeriesFlag = 0x00001000;  // event!: payload 2 is a series to mark
// A table's record starts the buffer's data: its last byte, counted from the header. Only a
// prefetch distance: nothing is read through it.
constexpr u32 kTableRecordEnd = sizeof(SeriesBuffer) + sizeof(HashtableRecord) - 1;

// Rewrites the slot when node-frame evacuation gave the buffer a new node this cycle.
[[gnu::noinline]] void forward_slot(u32* slot, const SeriesBuffer* s) {
  if (s->node != *slot) *slot = s->node;
}

// What is done with a slot when it leaves the pipeline: its buffer marked and its cells queued
// when newly marked, or the slot handed to the hashtable marker.
enum class Reach : u8 { cells, table };

// A slot on its way; `b` is its buffer, whose header is on its way to the caches.
struct Pending {
  u32* slot;
  addr_t b;
  Reach reach;
};

// The pipeline: one ring of the slots in flight, oldest first, from head to tail. Counters run
// freely; an index is taken modulo the ring's size, which holds a full pipeline plus the entry
// being added.
struct Pipeline {
  static constexpr u32 kDepth = 32;         // slots in flight
  static constexpr u32 kSize = 2 * kDepth;  // a power of two
  Pending ring[kSize];
  u32 head = 0;
  u32 tail = 0;

  Pending& at(u32 i) { return ring[i % kSize]; }
};

// On a large heap the ranges waiting on the work stack were mostly pushed long before they are
// visited, their cells gone from the caches; the visit fetches the first cells of a range this
// many below the one it takes.
constexpr size_t kRangesAhead = 8;
// Cells of a range visited at once on a large heap; the rest waits on the stack, where the other
// marker can be handed it.
constexpr std::ptrdiff_t kChunk = 256;

// One thread's marker.
class alignas(64) Tracer {
 public:
  // Marks the node in `*slot` (not 0), whose buffer's cells are not visited; true when this
  // call marked it.
  bool mark_plain(u32* slot);
  // Marks buffer `b` of cells, reached through the node in `*slot`; answers the buffer when this
  // call marked it, else null.
  SeriesBuffer* mark_at(u32* slot, addr_t b);
  void series_now(u32* slot);
  void enqueue(u32* slot);
  void enqueue_table(u32* slot);
  void push(Range r) { work_.push(r); }
  // Visits the work until none is left, unless a drain already runs further up.
  void drain();
  // A worker's part of an engaged drain.
  void drain_as_worker();
  // After an error inside a drain: the work left is dropped (the cycle is abandoned) and, when
  // workers took part, they have left the drain before this returns.
  void abandon();

 private:
  void push_cells(SeriesBuffer* s);
  [[gnu::noinline]] void finish();
  bool advance();
  void share(u32 cells);
  void mark_large();
  template <bool kLarge>
  void visit_work();

  WorkStack work_;
  Pipeline pipeline_;
  bool draining_ = false;
  bool sharing_ = false;  // taking part in a drain on several threads
  u32 countdown_ = 0;     // cells to visit before engaging the workers; 0: not in this drain
};

Tracer main_tracer;
std::array<Tracer, sharing::kMaxWorkers> worker_tracers;
// The marker of this thread: a worker's own on a marking worker, else the collecting thread's.
thread_local Tracer* current = &main_tracer;

// A plain node is marked through the map alone: nothing is read through it, so a stale node (see
// below) marked so is harmless, and no buffer names it at compaction. A cycle that forwards
// evacuated nodes reads the header to rewrite the slot first, unless the node's word is 0 (a
// stale node ending a free list: no buffer to read); a stale node forwarded to node 0 is none.
[[gnu::always_inline]] inline bool Tracer::mark_plain(u32* slot) {
  if (detail::nodes_moved) [[unlikely]] {
    const addr_t b = arena::word(*slot);
    if (b == 0) return false;
    forward_slot(slot, memory::buffer(b));
    if (*slot == 0) return false;
  }
  const u32 n = *slot;
  marks::Mark* const chunk = marks::chunk_of(n);
  if (marks::marked_in(chunk, n)) return false;
  marks::set_in(chunk, n);
  return true;
}

// The hot path of marking cells. A node whose buffer does not name it back is no reference: a
// value-stack cell that was never written (such as the caller's top cell, which a trace event
// keeps) may hold a node freed long ago, whose word now links free nodes. Its "cells" would be
// node words, so they are left alone. The test comes after the mark test, so buffers met again
// pay nothing for it; cycles that forward evacuated nodes rewrite slots instead and skip it.
[[gnu::always_inline]] inline SeriesBuffer* Tracer::mark_at(u32* slot, addr_t b) {
  if (b == 0) [[unlikely]] {
    return nullptr;
  }
  SeriesBuffer* s = memory::buffer(b);
  if (detail::nodes_moved) [[unlikely]] {
    forward_slot(slot, s);
    if (*slot == 0) return nullptr;
  }
  const u32 n = *slot;
  marks::Mark* const chunk = marks::chunk_of(n);
  if (marks::marked_in(chunk, n)) return nullptr;
  if (s->node != n && !detail::nodes_moved) [[unlikely]] {
    return nullptr;
  }
  marks::set_in(chunk, n);
  return s;
}

void Tracer::push_cells(SeriesBuffer* s) {
  if ((s->flags & series_flag::unit_mask) != sizeof(Cell) || s->tail <= s->offset) return;
  work_.push({arena::as<Cell>(s->offset), arena::as<Cell>(s->tail)});
}

// Marks the node and queues its cells when newly marked. A node marked already (most slots: the
// contexts of words) costs no load of its node word.
[[gnu::always_inline]] inline void Tracer::series_now(u32* slot) {
  const u32 n = *slot;
  if (n == 0 || (!detail::nodes_moved && marks::marked(n))) return;
  if (SeriesBuffer* s = mark_at(slot, arena::word(n))) push_cells(s);
}

// ---- the prefetch pipeline ----

// Out of the pipeline: the buffer is marked. A table's marker may queue slots of its own, so the
// entry is copied before it runs.
void Tracer::finish() {
  const Pending p = pipeline_.at(pipeline_.head++);
  if (p.reach == Reach::table) {
    hashtable_marker(p.slot);
    return;
  }
  if (SeriesBuffer* s = mark_at(p.slot, p.b)) push_cells(s);
}

// Inline in the cell loop: most slots met there are 0 or name a node marked already. A cycle
// that forwards evacuated nodes must rewrite every slot, so it marks at once instead.
[[gnu::always_inline]] inline void Tracer::enqueue(u32* slot) {
  const u32 n = *slot;
  if (n == 0) return;
  if (detail::nodes_moved) [[unlikely]] {
    series_now(slot);
    return;
  }
  if (marks::marked(n)) return;
  const addr_t b = arena::word(n);
  __builtin_prefetch(arena::at(b), 1);
  pipeline_.at(pipeline_.tail++) = {slot, b, Reach::cells};
  if (pipeline_.tail - pipeline_.head > Pipeline::kDepth) finish();
}

// A table's slot: its marker reads the record at the start of the buffer's data as well as the
// header, so both lines are fetched. The table is not skipped for being marked: a table whose
// buffer was marked as a plain series (through a node guard) still has its arrays and data to
// mark.
void Tracer::enqueue_table(u32* slot) {
  const addr_t b = arena::word(*slot);
  __builtin_prefetch(arena::at(b), 1);
  __builtin_prefetch(arena::at(b + kTableRecordEnd), 1);
  pipeline_.at(pipeline_.tail++) = {slot, b, Reach::table};
  if (pipeline_.tail - pipeline_.head > Pipeline::kDepth) finish();
}

// Marks the oldest slot; false when the pipeline is empty.
bool Tracer::advance() {
  if (pipeline_.head == pipeline_.tail) return false;
  finish();
  return true;
}

// ---- cells by type ----

// How the node slots met while cells are visited are marked: through the pipeline on a large
// heap (kLarge), else at once.
template <bool kLarge>
struct Cells {
  Tracer& t;

  void series(u32* slot) {
    if constexpr (kLarge) t.enqueue(slot);
    else t.series_now(slot);
  }
  void node(u32* slot) {
    if (*slot) t.mark_plain(slot);
  }
  void table(u32* slot);
  void function_like(Cell* c);
  void mark_cell(Cell* c);
};

template <bool kLarge>
void Cells<kLarge>::table(u32* slot) {
  if (*slot == 0) return;
  if (!hashtable_marker) node(slot);
  else if constexpr (kLarge) t.enqueue_table(slot);
  else hashtable_marker(slot);
}

template <bool kLarge>
void Cells<kLarge>::function_like(Cell* c) {
  series(&c->data2);
  series(&c->data3);
}

template <bool kLarge>
[[gnu::always_inline]] inline void Cells<kLarge>::mark_cell(Cell* c) {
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
      table(&c->data1);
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
      table(&c->data3);
      break;
    case TYPE_HANDLE:
      if (static_cast<i32>(c->data3) >= 0) {
        const std::lock_guard l(sharing::foreign_lock());
        externals::mark(static_cast<i32>(c->data3), nullptr);
      }
      break;
    case TYPE_IMAGE:
      if (c->data2) {
        t.mark_plain(&c->data2);
        const std::lock_guard l(sharing::foreign_lock());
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

// Before each range of `cells` cells on a large heap: hands half the stack to a hungry marker,
// or counts down to engaging the workers.
[[gnu::always_inline]] inline void Tracer::share(u32 cells) {
  if (sharing::hungry.load(std::memory_order_relaxed)) {
    if (sharing_ && !work_.empty()) sharing::donate(work_);
  } else if (countdown_) {
    countdown_ = countdown_ > cells ? countdown_ - cells : 0;
    if (countdown_ == 0) {
      sharing::engage();
      sharing_ = true;
    }
  }
}

template <bool kLarge>
void Tracer::visit_work() {
  Cells<kLarge> cells{*this};
  while (!work_.empty()) {
    Range r = work_.pop();
    if constexpr (kLarge) {
      if (r.end - r.first > kChunk) {
        work_.push({r.first + kChunk, r.end});
        r.end = r.first + kChunk;
      }
      share(static_cast<u32>(r.end - r.first));
      work_.prefetch_below(kRangesAhead);
    }
    for (Cell* c = r.first; c < r.end; ++c) cells.mark_cell(c);
  }
}

// Until this marker's work and pipeline are empty and, in a drain on two threads, the other
// marker's too.
void Tracer::mark_large() {
  do {
    do visit_work<true>();
    while (advance());
  } while (sharing_ && sharing::refill(work_));
}

void Tracer::drain() {
  if (draining_) return;
  draining_ = true;
  try {
    if (detail::large_heap) {
      countdown_ = sharing::allowed() ? sharing::engage_after() : 0;
      mark_large();
      if (sharing_) sharing::finish_drain();
      sharing_ = false;
      countdown_ = 0;
    } else {
      visit_work<false>();
    }
  } catch (...) {
    abandon();
    throw;
  }
  draining_ = false;
}

void Tracer::abandon() {
  if (sharing_ && this == &main_tracer) sharing::abandon_drain();
  work_.clear();
  pipeline_.head = pipeline_.tail;
  draining_ = false;
  sharing_ = false;
  countdown_ = 0;
}

void Tracer::drain_as_worker() {
  draining_ = true;
  sharing_ = true;
  while (sharing::refill(work_)) {
    do visit_work<true>();
    while (advance());
  }
  sharing_ = false;
  draining_ = false;
}

Tracer& me() { return *current; }

}  // namespace

bool mark_node(u32* slot) { return *slot && me().mark_plain(slot); }

u32 forward_node(u32 n) {
  if (!detail::nodes_moved || n == 0) return n;
  return memory::series_of(n)->node;
}

void unmark_node(u32 n) {
  if (n) marks::clear(forward_node(n));
}

bool marked_q(u32 n) { return n && marks::marked(forward_node(n)); }

void mark_series(u32* slot) {
  Tracer& t = me();
  t.series_now(slot);
  t.drain();
}

// A plain node's mark needs no load of its buffer, so there is nothing to overlap.
void queue_node(u32* slot) { mark_node(slot); }

void queue_series(u32* slot) {
  Tracer& t = me();
  if (detail::large_heap) t.enqueue(slot);
  else t.series_now(slot);
  t.drain();
}

void mark_block_value(Cell* value) { mark_series(&value->data2); }

// A context's series holds the context! cell (word table, values) and the owner cell; marking
// its cells by type marks exactly those.
void mark_context(u32* slot) { mark_series(slot); }

void mark_block(Cell* first, Cell* end) {
  Tracer& t = me();
  if (first < end) t.push({first, end});
  t.drain();
}

void set_hashtable_marker(SlotMarker marker) { hashtable_marker = marker; }
void set_image_marker(SlotMarker marker) { image_marker = marker; }

void detail::worker_drain(int index) {
  Tracer& t = worker_tracers[static_cast<size_t>(index)];
  current = &t;
  try {
    t.drain_as_worker();
  } catch (...) {
    t.abandon();
    throw;
  }
}

void detail::abandon_marking() { main_tracer.abandon(); }

}  // namespace zel::collector
