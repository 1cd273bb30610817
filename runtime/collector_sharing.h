// Marking on several threads: the collecting thread and up to kMaxWorkers marking workers share
// the work of a drain over a large heap. Private to the collector's marking.
//
// Each marker keeps its own work stack; a marker that runs out of work says it is hungry and
// waits, and any other, which looks at that flag before each range it takes, hands over the
// bottom half of its stack through a pool, from which each hungry marker takes its share. A drain
// ends when every marker taking part is idle with the pool empty: only a marker that still has
// work can add to the pool, so none is left.
//
// Invariants:
// - Only the collecting thread engages the workers, from its outermost drain, and waits for every
//   one to leave before that drain returns: between drains no worker touches anything.
// - While workers take part, every access to a node's mark goes through an atomic (markers may
//   set the same mark; the marks lie beside the arena, collector_marks.h, and buffer headers are
//   only read), node slots are only read (no cycle that forwards evacuated nodes marks on more
//   than one thread), and the externals table is reached under `foreign_lock` only.
// - A worker thread is started on the first engagement that wants it, and waits between
//   engagements; the state it waits on is never destroyed. Workers beyond the number a drain
//   wants stay waiting.
// - An error on any thread ends the drain for all: a worker's is carried to the collecting
//   thread and thrown from `finish_drain`, and one on the collecting thread makes it end the
//   drain and wait for the workers to leave (`abandon_drain`) before the error goes on. Either
//   way every worker is back waiting for the next engagement.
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

// Workers beyond the collecting thread's marker, at most.
inline constexpr int kMaxWorkers = 3;

// Whether the drains of the cycle starting now may engage workers: a large heap of at least
// `parallel_from` bytes, on a machine where this process may use two cores or more, with no
// evacuated nodes to forward.
void begin_cycle(u32 heap_bytes, bool nodes_moved);
// Marking ends: drains outside a cycle mark on one thread.
void end_cycle();
bool allowed();
// The heap size from which cycles mark on several threads, and after how many cells visited alone a
// drain engages the workers (see collector_probe.h).
void set_parallel_from(u32 bytes);
u32 parallel_from();
u32 engage_after();
// How many workers a drain engages: one fewer than the cores this process may run on, at most
// kMaxWorkers, or as many as set (for the tests, even beyond the cores; 0 restores the choice by
// cores).
int workers();
void set_workers(int count);

// The collecting thread: lets the workers take part in the drain running now.
void engage();
// Called by a hungry marker whose stack is not empty: moves half of it to the pool.
void donate(WorkStack& work);
// Called by a marker out of work: moves its share of the pool to `work` once the pool has some
// (true), or answers false when the drain is over.
bool refill(WorkStack& work);
// The collecting thread, at the end of an engaged drain: returns once every worker has left it.
// When an error ended a worker's part, the drain's marking is incomplete and that error is
// thrown here, on the collecting thread.
void finish_drain();
// The collecting thread, when an error escapes an engaged drain: ends the drain for the workers
// and returns once they have left.
void abandon_drain();
// Engagements so far (for the tests).
u32 engagements();

// Serialises what marking reaches outside the arena (the externals table).
std::mutex& foreign_lock();

}  // namespace sharing

// Defined by marking: runs the marker of worker `index` (0 to kMaxWorkers - 1), from its first
// refill to the end of the drain.
void worker_drain(int index);

}  // namespace zel::collector::detail
