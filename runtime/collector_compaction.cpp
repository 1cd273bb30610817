// Compaction: after marking, every series frame is walked in address order; dead buffers give
// their nodes back and runs of live buffers move down, into the free tail of the previous frame
// while it has useful room, else onto the first hole of their own frame. Emptied frames go back
// to the OS, except the lowest and the highest.
//
// A moved buffer keeps its layout: its node is repointed and its `offset` and `tail` shifted by
// the distance. A buffer that stays is only read: its mark is its node's, beside the arena.
//
// Each step of the walk needs the header just reached to find the next one, a chain of loads
// that would each wait for memory; so on a heap larger than the caches (detail::large_heap) the
// walk prefetches the frame a fixed distance ahead of itself, every cache line, and the headers
// to come are in cache when it gets there. On a smaller heap they are in cache already.
#include <cstring>

#include "runtime/collector.h"
#include "runtime/collector_internal.h"
#include "runtime/collector_marks.h"
#include "runtime/memory.h"

namespace zel::collector {

namespace {

using memory::buffer;

bool marked(addr_t b) { return detail::marks::marked(buffer(b)->node); }
u32 stride_at(addr_t b) { return memory::stride(buffer(b)->size); }
u32 free_bytes(addr_t frame) {
  return memory::series_frame(frame)->end - memory::series_frame(frame)->heap;
}

// The walk through a frame on a small heap: only its end.
struct Walk {
  addr_t heap;  // the end of the frame's buffers

  Walk(addr_t end, addr_t) : heap(end) {}
  void reach(addr_t) {}
};

// The walk on a large heap: its end and how far ahead of the walk the frame is prefetched.
struct PrefetchingWalk {
  static constexpr u32 kDistance = 8192;  // bytes
  static constexpr u32 kLine = 64;
  addr_t heap;   // the end of the frame's buffers
  addr_t ahead;  // the first byte not yet prefetched

  PrefetchingWalk(addr_t end, addr_t first) : heap(end), ahead(first) {}

  // Called with each buffer the walk reaches; the inside of a long buffer is skipped.
  void reach(addr_t b) {
    if (ahead < b) ahead = b;
    const addr_t until = heap - b > kDistance ? b + kDistance : heap;
    for (; ahead < until; ahead += kLine) __builtin_prefetch(arena::at(ahead), 1);
  }
};

// Where runs of the frame being compacted go.
struct Target {
  addr_t prev;     // previous frame, while runs may still move into it
  addr_t hole;     // first free position in the frame itself, 0 while there is none
};

// Where the run starting with a buffer of `first_stride` bytes goes: the end of the previous
// frame while that buffer fits there, else the frame's first hole; 0 when it stays.
addr_t destination(Target& t, u32 first_stride) {
  if (t.prev) {
    if (first_stride <= free_bytes(t.prev)) return memory::series_frame(t.prev)->heap;
    t.prev = 0;
  }
  return t.hole;
}

// Takes the run of marked buffers starting at `b`; while runs go to the
// previous frame the run is cut before the buffer that would overflow `room` (a run is never
// empty). When the run is to move by `delta` bytes (modular, 0: it stays), each buffer's node,
// `offset` and `tail` are repointed on the way, before the run is copied. Returns the run's end.
template <class W>
addr_t take_run(W& w, addr_t b, u32 room, bool limited, u32 delta) {
  const addr_t start = b;
  while (b < w.heap && marked(b)) {
    w.reach(b);
    SeriesBuffer* s = buffer(b);
    const u32 step = memory::stride(s->size);
    if (limited && b != start && b - start + step > room) break;
    if (delta) {
      arena::word(s->node) = b + delta;
      s->offset += delta;
      s->tail += delta;
    }
    b += step;
  }
  return b;
}

template <class W>
void compact_frame(addr_t f) {
  SeriesFrame* sf = memory::series_frame(f);
  Target t{sf->prev && free_bytes(sf->prev) > memory::kMinUsefulFree ? sf->prev : 0, 0};
  addr_t b = memory::first_buffer(f);
  W w(sf->heap, b);
  while (b < w.heap) {
    w.reach(b);
    if (!marked(b)) {
      if (t.hole == 0) t.hole = b;
      memory::release_node(buffer(b)->node);
      b += stride_at(b);
      continue;
    }
    const addr_t to = destination(t, stride_at(b));
    const bool into_prev = t.prev != 0;
    const addr_t end =
        take_run(w, b, into_prev ? free_bytes(t.prev) : 0, into_prev, to ? to - b : 0);
    const u32 length = end - b;
    if (to) std::memmove(arena::at(to), arena::at(b), length);
    if (into_prev) {
      memory::series_frame(t.prev)->heap += length;
      if (t.hole == 0) t.hole = b;
      if (free_bytes(t.prev) <= memory::kMinUsefulFree) t.prev = 0;
    } else if (t.hole) {
      t.hole += length;
    }
    b = end;
  }
  if (t.hole) sf->heap = t.hole;
}

}  // namespace

void collect_frames() {
  addr_t f = memory::record.series_frame_head;
  while (f) {
    SeriesFrame* sf = memory::series_frame(f);
    const addr_t next = sf->next;
    if (sf->heap != memory::first_buffer(f)) {
      if (detail::large_heap) compact_frame<PrefetchingWalk>(f);
      else compact_frame<Walk>(f);
      if (sf->heap == memory::first_buffer(f) && sf->prev && next) {
        memory::free_series_frame(f);
      }
    }
    f = next;
  }
}

}  // namespace zel::collector
