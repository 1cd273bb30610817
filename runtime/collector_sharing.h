// Marking on two threads: the collecting thread and one marking worker share the work of a drain
// over a large heap. Private to the collector's marking.
//
// Each marker keeps its own work stack; a marker that runs out of work says it is hungry and
// waits, and the other, which looks at that flag before each range it takes, hands over the
// bottom half of its stack through a pool. A drain ends when every marker taking part is idle
// with the pool empty: only a marker that still has work can add to the pool, so none is left.
//
// Invariants:
// - Only the collecting thread engages the worker, from its outermost drain, and waits for it to
//   leave before that drain returns: between drains the worker touches nothing.
// - While the worker takes part, every access to a node's mark goes through an atomic (both
//   markers may set the same mark; the marks lie beside the arena, collector_marks.h, and buffer
//   headers are only read), node slots are only read (no cycle that forwards evacuated nodes
//   marks on two threads), and the externals table is reached under `foreign_lock` only.
// - The worker thread is started once, on the first engagement of the process, and waits
//   between engagements; the state it waits on is never destroyed.
// - An error on either thread ends the drain for both: the worker's is carried to the collecting
//   thread and thrown from `finish_drain`, and one on the collecting thread makes it end the
//   drain and wait for the worker to leave (`abandon_drain`) before the error goes on. Either way
//   the worker is back waiting for the next engagement.
#pragma once
#include <atomic>
#include <mutex>
#include <vector>

#include "runtime/cell.h"

namespace zel::collector::detail {

struct Range {
  Cell* first;
  Cell* end;
};

// A marker's stack of cell ranges still to be visited. Pushing is on the hot path, so its growth
// is kept out of line.
class WorkStack {
 public:
  bool empty() const { return top_ == 0; }
  size_t size() const { return top_; }
  void push(Range r) {
    if (top_ == ranges_.size()) grow();
    ranges_[top_++] = r;
  }
  Range pop() { return ranges_[--top_]; }
  void clear() { top_ = 0; }
  // The first cells of the range `depth` below the top, to be visited soon unless more work is
  // pushed first (a hint only).
  void prefetch_below(size_t depth) const {
    if (top_ > depth) __builtin_prefetch(ranges_[top_ - 1 - depth].first);
  }
  // Moves half of the work to the end of `to`: the first half of the bottom range when it is a
  // long one (the rest of a long block, most of the work left), else the bottom half of the
  // stack (at least one range). The stack is not empty.
  void give_half(std::vector<Range>& to);
  static constexpr std::ptrdiff_t kSplitFrom = 512;  // cells

 private:
  [[gnu::noinline]] void grow() { ranges_.resize(ranges_.empty() ? 1024 : 2 * ranges_.size()); }
  std::vector<Range> ranges_;
  size_t top_ = 0;
};

namespace sharing {

// Set by a marker waiting for work; read before each range a marker takes.
extern std::atomic<bool> hungry;

// Whether the drains of the cycle starting now may engage the worker: a large heap of at least
// `parallel_from` bytes, on a machine with two cores or more, with no evacuated nodes to forward.
void begin_cycle(u32 heap_bytes, bool nodes_moved);
// Marking ends: drains outside a cycle mark on one thread.
void end_cycle();
bool allowed();
// The heap size from which cycles mark on two threads, and after how many cells visited alone a
// drain engages the worker (see collector_probe.h).
void set_parallel_from(u32 bytes);
u32 parallel_from();
u32 engage_after();

// The collecting thread: lets the worker take part in the drain running now.
void engage();
// Called by a hungry marker whose stack is not empty: moves half of it to the pool.
void donate(WorkStack& work);
// Called by a marker out of work: moves the pool to `work` once it has some (true), or answers
// false when the drain is over.
bool refill(WorkStack& work);
// The collecting thread, at the end of an engaged drain: returns once the worker has left it.
// When an error ended the worker's part, the drain's marking is incomplete and that error is
// thrown here, on the collecting thread.
void finish_drain();
// The collecting thread, when an error escapes an engaged drain: ends the drain for the worker
// and returns once it has left.
void abandon_drain();
// Engagements so far (for the tests).
u32 engagements();

// Serialises what marking reaches outside the arena (the externals table).
std::mutex& foreign_lock();

}  // namespace sharing

// Defined by marking: runs the worker's marker, from its first refill to the end of the drain.
void worker_drain();

}  // namespace zel::collector::detail
