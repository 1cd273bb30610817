// The memory walk of stats.
#include "evaluator/memory_stats.h"

#include <initializer_list>

#include "datatypes/block.h"
#include "evaluator/number_args.h"
#include "runtime/collector.h"
#include "runtime/memory.h"
#include "runtime/stack.h"
#include "runtime/tracked_heap.h"

namespace zel::memory_stats {

namespace {

// Bit ORed into a cell's header so the appended value carries the new-line marker; both the
// per-frame [free used total] entries and the big-frame footprints get it.
constexpr u32 kNewLine = 0x40000000;
// These per-frame header sizes are added only to the grand total that detail reports, once per
// frame walked (kTrackedHeader once per tracked block); in_use leaves them out.
constexpr u32 kNodeFrameHeader = 36;
constexpr u32 kSeriesFrameHeader = 20;
constexpr u32 kBigFrameHeader = 12;
constexpr u32 kTrackedHeader = 16;

// Collections off for the walk, the switch put back afterwards (also when a walk raises).
class CollectorPaused {
 public:
  // The switch is saved before it is cleared, so a nested pause saves false and only the outermost
  // one puts the original value back; copying is deleted so that the restore runs exactly once.
  CollectorPaused() : saved_(collector::state.active) { collector::state.active = false; }
  ~CollectorPaused() { collector::state.active = saved_; }
  CollectorPaused(const CollectorPaused&) = delete;
  CollectorPaused& operator=(const CollectorPaused&) = delete;

 private:
  bool saved_;
};

struct Usage {
  u32 free, used, total;
};

// heap is the frame's first free byte and end its end, so with start 100, heap 400 and end 1000
// the answer is free 600, used 300, total 900; the unsigned subtractions rely on start <= heap <=
// end.
Usage series_usage(addr_t f) {
  const SeriesFrame* s = memory::series_frame(f);
  const u32 start = memory::first_buffer(f);
  return Usage{s->end - s->heap, s->heap - start, s->end - start};
}

Cell integer(u32 v) { return Cell{TYPE_INTEGER, 0, v, 0}; }

// Values up to 2147483647 become integer!, larger ones float!: a total of 3e9 bytes is pushed as a
// float!.
void push_number(Cell* block, double v) {
  Cell c{};
  if (v <= 2147483647.0) c = integer(static_cast<u32>(v));
  else natives::numbers::set_float(&c, v);
  block::append_cell(block, &c);
}

// Appends [free used total] with the new-line marker.
void push_usage(Cell* block, const Usage& u) {
  // The entry is built in a stack slot above the block and popped only after it has been appended,
  // so each call leaves the stack as it found it.
  Cell* entry = stack::push(block);
  block::make_at(entry, 3);
  for (const u32 v : {u.free, u.used, u.total}) {
    const Cell c = integer(v);
    block::append_cell(entry, &c);
  }
  entry->header |= kNewLine;
  block::append_cell(block, entry);
  stack::pop(1);
}

// The new block stays pushed on the stack; push_usage pushes and pops its entries above it.
Cell* new_block(Cell* parent) {
  Cell* b = stack::push(parent);
  return block::make_at(b, 8);
}

// Each tracked block counts its size plus kTrackedHeader: blocks of 100 and 20 bytes give 116 + 36
// = 152.
double tracked_total() {
  double sum = 0;
  for (const runtime::BlockHeader* h = runtime::tracked_list().first; h; h = h->next) {
    sum += static_cast<double>(h->size + kTrackedHeader);
  }
  return sum;
}

}  // namespace

double in_use() {
  CollectorPaused paused;
  double sum = 0;
  for (addr_t f = memory::record.node_frame_head; f; f = memory::node_frame(f)->next) {
    sum += 4.0 * memory::node_frame(f)->used;
  }
  for (addr_t f = memory::record.series_frame_head; f; f = memory::series_frame(f)->next) {
    sum += series_usage(f).used;
  }
  for (addr_t f = memory::record.big_frame_head; f; f = arena::as<BigFrame>(f)->next) {
    sum += arena::as<BigFrame>(f)->footprint;
  }
  return sum;
}

// Appends in a fixed order: the node, series and big-frame blocks, then the grand total, then the
// tracked heap alone. Unlike in_use, the total counts whole frames (count and size), not only
// their used parts.
void detail(Cell* block) {
  CollectorPaused paused;
  double total = 0;
  Cell* nodes = new_block(block);
  for (addr_t f = memory::record.node_frame_head; f; f = memory::node_frame(f)->next) {
    const NodeFrame* n = memory::node_frame(f);
    // Node usage is given in slots, while the total counts bytes: a frame with count 1000 and used
    // 250 gives [750 250 1000] and adds 4036 to the total.
    push_usage(nodes, Usage{n->count - n->used, n->used, n->count});
    total += 4.0 * n->count + kNodeFrameHeader;
  }
  Cell* series = new_block(block);
  for (addr_t f = memory::record.series_frame_head; f; f = memory::series_frame(f)->next) {
    push_usage(series, series_usage(f));
    total += static_cast<double>(memory::series_frame(f)->size) + kSeriesFrameHeader;
  }
  Cell* bigs = new_block(block);
  for (addr_t f = memory::record.big_frame_head; f; f = arena::as<BigFrame>(f)->next) {
    Cell c = integer(arena::as<BigFrame>(f)->footprint);
    c.header |= kNewLine;
    block::append_cell(bigs, &c);
    total += static_cast<double>(arena::as<BigFrame>(f)->footprint) + kBigFrameHeader;
  }
  const double heap = tracked_total();
  // The three sub-blocks are appended only after all of their entries are in place.
  for (Cell* b : {nodes, series, bigs}) block::append_cell(block, b);
  push_number(block, total + heap);
  push_number(block, heap);
}

}  // namespace zel::memory_stats
