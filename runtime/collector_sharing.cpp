// The marking workers and the pool through which the markers hand work to each other; see
// collector_sharing.h for the protocol and its invariants. Everything the markers exchange here
// goes under one mutex: it is taken only when a marker is hungry or done, a few times a drain.
#include "runtime/collector_sharing.h"

#include <sched.h>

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

// 32 MB: well past the caches, where a drain is long enough to repay waking the workers.
u32 from_bytes = 32u << 20;
// Cells visited alone before the workers are woken: enough that a drain of a few small series never
// wakes it, few next to the millions of a large heap.
constexpr u32 kEngageAfter = 1u << 16;
u32 engage_count = kEngageAfter;
bool this_cycle = false;
int workers_set = 0;  // 0: as many as the cores allow, else that many

// Guarded by `m`: the drain's state and the workers'.
struct Shared {
  std::mutex m;
  std::condition_variable cv;
  std::vector<Range> pool;
  u32 session = 0;             // engagements so far
  int wanted = 0;              // workers that may join the drain: those of index below it
  int members = 0;             // markers taking part in the drain
  int idle = 0;                // of them, those waiting for work
  bool done = false;           // the drain is over: no worker may join it any more
  int joined = 0;              // workers taking part in the drain
  int started = 0;             // worker threads started, of index 0 up
  int sleepers = 0;            // markers blocked on `cv` for work
  std::exception_ptr failure;  // the error that ended a worker's part of the drain
  std::mutex foreign;
};

// Changes whenever the pool gets work or the drain ends: a hungry marker watches it for a while
// before it blocks, since waking a blocked thread takes far longer than a hand-over.
std::atomic<u32> news{0};
constexpr int kWatchTurns = 256;

// Never destroyed: the workers wait on it until the process ends.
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

[[noreturn]] void worker_main(int index) {
  Shared& s = shared();
  std::unique_lock l(s.m);
  u32 handled = 0;
  for (;;) {
    s.cv.wait(l, [&] { return s.session != handled; });
    handled = s.session;
    if (s.done || index >= s.wanted) continue;
    ++s.members;
    ++s.joined;
    l.unlock();
    std::exception_ptr failure;
    try {
      worker_drain(index);
    } catch (...) {
      failure = std::current_exception();
    }
    l.lock();
    if (failure) {
      s.failure = failure;
      end_drain(s);
    }
    --s.joined;
    s.cv.notify_all();
  }
}

// Under the lock: starts the worker threads the drain wants that are not running yet. With no
// thread to be had the drain goes on with those that are.
void start_workers(Shared& s) {
  for (; s.started < s.wanted; ++s.started) {
    try {
      std::thread(worker_main, s.started).detach();
    } catch (const std::system_error&) {
      s.wanted = s.started;
      return;
    }
  }
}

// The cores this process may run on (its affinity, which a machine's count overstates under
// taskset or a container's limit).
int usable_cores() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) != 0) {
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  }
  return CPU_COUNT(&set);
}

// The share of a pool of `ranges` a hungry marker takes while `others` more wait: an even part,
// at least one range.
size_t share_of(size_t ranges, int others) {
  return std::max<size_t>(1, ranges / static_cast<size_t>(others + 1));
}

}  // namespace

void begin_cycle(u32 heap_bytes, bool nodes_moved) {
  this_cycle = heap_bytes >= from_bytes && !nodes_moved && workers() > 0;
}
void end_cycle() { this_cycle = false; }
bool allowed() { return this_cycle; }

void set_parallel_from(u32 bytes) {
  from_bytes = bytes;
  engage_count = bytes == 0 ? 1 : kEngageAfter;
}
u32 parallel_from() { return from_bytes; }
u32 engage_after() { return engage_count; }

int workers() {
  static const int by_cores = std::clamp(usable_cores() - 1, 0, kMaxWorkers);
  return workers_set ? workers_set : by_cores;
}
void set_workers(int count) { workers_set = std::clamp(count, 0, kMaxWorkers); }

void engage() {
  Shared& s = shared();
  {
    const std::lock_guard l(s.m);
    s.wanted = workers();
    start_workers(s);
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
      const size_t take = share_of(s.pool.size(), s.idle);
      for (size_t i = s.pool.size() - take; i < s.pool.size(); ++i) work.push(s.pool[i]);
      s.pool.resize(s.pool.size() - take);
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
      // a donation clears `hungry` for all: woken to find the pool taken by another, it says
      // again that it wants work before it sleeps
      while (s.pool.empty() && !s.done) {
        hungry.store(true, std::memory_order_relaxed);
        s.cv.wait(l);
      }
      --s.sleepers;
    }
  }
}

void finish_drain() {
  Shared& s = shared();
  std::unique_lock l(s.m);
  s.cv.wait(l, [&] { return s.joined == 0; });
  if (s.failure) std::rethrow_exception(std::exchange(s.failure, nullptr));
}

void abandon_drain() {
  Shared& s = shared();
  std::unique_lock l(s.m);
  end_drain(s);
  s.cv.wait(l, [&] { return s.joined == 0; });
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
