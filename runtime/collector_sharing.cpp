// The marking worker and the pool through which the two markers hand work to each other; see
// collector_sharing.h for the protocol and its invariants. Everything the markers exchange here
// goes under one mutex: it is taken only when a marker is hungry or done, a few times a drain.
#include "runtime/collector_sharing.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <system_error>
#include <thread>
#include <utility>

namespace zel::collector::detail {

void WorkStack::give_half(std::vector<Range>& to) {
  Range& bottom = ranges_[0];
  if (bottom.end - bottom.first >= kSplitFrom) {
    Cell* const middle = bottom.first + (bottom.end - bottom.first) / 2;
    to.push_back({bottom.first, middle});
    bottom.first = middle;
    return;
  }
  const size_t n = (top_ + 1) / 2;
  to.insert(to.end(), ranges_.begin(), ranges_.begin() + static_cast<std::ptrdiff_t>(n));
  std::copy(ranges_.begin() + static_cast<std::ptrdiff_t>(n),
            ranges_.begin() + static_cast<std::ptrdiff_t>(top_), ranges_.begin());
  top_ -= n;
}

namespace sharing {

std::atomic<bool> hungry{false};

namespace {

// 32 MB: well past the caches, where a drain is long enough to repay waking the worker.
u32 from_bytes = 32u << 20;
// Cells visited alone before the worker is woken: enough that a drain of a few small series never
// wakes it, few next to the millions of a large heap.
constexpr u32 kEngageAfter = 1u << 16;
u32 engage_count = kEngageAfter;
bool this_cycle = false;

// Guarded by `m`: the drain's state and the worker's.
struct Shared {
  std::mutex m;
  std::condition_variable cv;
  std::vector<Range> pool;
  u32 session = 0;      // engagements so far
  int members = 0;      // markers taking part in the drain
  int idle = 0;         // of them, those waiting for work
  bool done = false;    // the drain is over: no worker may join it any more
  bool joined = false;  // the worker takes part in the drain
  bool started = false;
  int sleepers = 0;  // markers blocked on `cv` for work
  std::exception_ptr failure;  // the error that ended the worker's part of the drain
  std::mutex foreign;
};

// Changes whenever the pool gets work or the drain ends: a hungry marker watches it for a while
// before it blocks, since waking a blocked thread takes far longer than a hand-over.
std::atomic<u32> news{0};
constexpr int kWatchTurns = 256;

// Never destroyed: the worker waits on it until the process ends.
Shared& shared() {
  static Shared* s = new Shared;
  return *s;
}

// Under the lock: no marker takes more work, and every waiting one is woken to see it.
void end_drain(Shared& s) {
  s.done = true;
  hungry.store(false, std::memory_order_relaxed);
  news.fetch_add(1, std::memory_order_relaxed);
  s.cv.notify_all();
}

[[noreturn]] void worker_main() {
  Shared& s = shared();
  std::unique_lock l(s.m);
  u32 handled = 0;
  for (;;) {
    s.cv.wait(l, [&] { return s.session != handled; });
    handled = s.session;
    if (s.done) continue;
    ++s.members;
    s.joined = true;
    l.unlock();
    std::exception_ptr failure;
    try {
      worker_drain();
    } catch (...) {
      failure = std::current_exception();
    }
    l.lock();
    if (failure) {
      s.failure = failure;
      end_drain(s);
    }
    s.joined = false;
    s.cv.notify_all();
  }
}

}  // namespace

void begin_cycle(u32 heap_bytes, bool nodes_moved) {
  static const bool two_cores = std::thread::hardware_concurrency() > 1;
  this_cycle = heap_bytes >= from_bytes && !nodes_moved && two_cores;
}
void end_cycle() { this_cycle = false; }
bool allowed() { return this_cycle; }

void set_parallel_from(u32 bytes) {
  from_bytes = bytes;
  engage_count = bytes == 0 ? 1 : kEngageAfter;
}
u32 parallel_from() { return from_bytes; }
u32 engage_after() { return engage_count; }

void engage() {
  Shared& s = shared();
  {
    const std::lock_guard l(s.m);
    if (!s.started) {
      s.started = true;
      try {
        std::thread(worker_main).detach();
      } catch (const std::system_error&) {
        // no thread to be had: every drain ends with the collecting thread alone
      }
    }
    ++s.session;
    s.pool.clear();
    s.members = 1;
    s.idle = 0;
    s.done = false;
    s.failure = nullptr;
    hungry.store(false, std::memory_order_relaxed);
  }
  s.cv.notify_all();
}

void donate(WorkStack& work) {
  Shared& s = shared();
  bool wake;
  {
    const std::lock_guard l(s.m);
    hungry.store(false, std::memory_order_relaxed);
    work.give_half(s.pool);
    news.fetch_add(1, std::memory_order_relaxed);
    wake = s.sleepers > 0;
  }
  if (wake) s.cv.notify_all();
}

bool refill(WorkStack& work) {
  Shared& s = shared();
  std::unique_lock l(s.m);
  ++s.idle;
  for (;;) {
    if (!s.pool.empty()) {
      --s.idle;
      for (const Range r : s.pool) work.push(r);
      s.pool.clear();
      return true;
    }
    if (s.done) return false;
    if (s.idle == s.members) {
      end_drain(s);
      return false;
    }
    hungry.store(true, std::memory_order_relaxed);
    const u32 seen = news.load(std::memory_order_relaxed);
    l.unlock();
    for (int i = 0; i < kWatchTurns && news.load(std::memory_order_relaxed) == seen; ++i) {
      std::this_thread::yield();
    }
    l.lock();
    if (s.pool.empty() && !s.done) {
      ++s.sleepers;
      s.cv.wait(l, [&] { return !s.pool.empty() || s.done; });
      --s.sleepers;
    }
  }
}

void finish_drain() {
  Shared& s = shared();
  std::unique_lock l(s.m);
  s.cv.wait(l, [&] { return !s.joined; });
  if (s.failure) std::rethrow_exception(std::exchange(s.failure, nullptr));
}

void abandon_drain() {
  Shared& s = shared();
  std::unique_lock l(s.m);
  end_drain(s);
  s.cv.wait(l, [&] { return !s.joined; });
  s.failure = nullptr;
}

u32 engagements() {
  Shared& s = shared();
  const std::lock_guard l(s.m);
  return s.session;
}

std::mutex& foreign_lock() { return shared().foreign; }

}  // namespace sharing
}  // namespace zel::collector::detail
