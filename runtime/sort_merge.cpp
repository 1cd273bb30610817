// The stable merge sort: natural runs (strictly descending ones reversed, short ones extended to
// 24 elements by insertion) merged in the order their boundary powers give, so merges stay
// balanced, with a buffer of n / 2 elements.
//
// The buffer is owned by a unique_ptr and every merge is done by a `Merge` whose destructor puts
// the buffered elements still pending back into the hole left for them: the memory is a
// permutation of the input at every step, whether the merge ends or the callback throws.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>

#include "runtime/sort_elements.h"

namespace zel::sort {
namespace {

constexpr std::size_t kMinRun = 24;
// Powers on the stack rise strictly from the bottom and none exceeds log2(n) + 1 <= 33.
constexpr int kStackSize = 40;

struct Run {
  std::size_t start;
  int power;
};

// One merge of [lo, mid) and [mid, hi): the shorter run goes to the buffer. While it runs, the
// slots from `hole_` on that are not yet filled number exactly `pending_`, the buffered elements
// from `next_` on.
class Merge {
 public:
  Merge(const Elements& e, u8* buffer, std::size_t lo, std::size_t mid, std::size_t hi)
      : e_(e), buffer_(buffer), lo_(lo), mid_(mid), hi_(hi) {}
  Merge(const Merge&) = delete;
  Merge& operator=(const Merge&) = delete;
  ~Merge() {
    if (pending_ > 0) std::memcpy(hole_, buffer_ + next_ * e_.width, pending_ * e_.width);
  }

  void run() { hi_ - mid_ < mid_ - lo_ ? from_the_back() : from_the_front(); }

 private:
  // Left run buffered; a buffered element goes first unless it compares greater.
  void from_the_front() {
    const std::size_t w = e_.width;
    hole_ = e_.at(lo_);
    std::memcpy(buffer_, hole_, (mid_ - lo_) * w);
    pending_ = mid_ - lo_;
    for (std::size_t j = mid_; pending_ > 0 && j < hi_; hole_ += w) {
      const u8* buffered = buffer_ + next_ * w;
      if (e_.order(buffered, e_.at(j)) < 1) {
        std::memcpy(hole_, buffered, w);
        ++next_;
        --pending_;
      } else {
        std::memcpy(hole_, e_.at(j++), w);
      }
    }
  }

  // Right run buffered, filled from the back; a left element goes last only when it compares
  // greater. The hole is [i, k): it always starts at the first left element not yet moved.
  void from_the_back() {
    const std::size_t w = e_.width;
    std::memcpy(buffer_, e_.at(mid_), (hi_ - mid_) * w);
    std::size_t i = mid_;
    std::size_t k = hi_;
    hole_ = e_.at(i);
    pending_ = hi_ - mid_;
    while (pending_ > 0 && i > lo_) {
      const u8* buffered = buffer_ + (pending_ - 1) * w;
      if (e_.order(e_.at(i - 1), buffered) > 0) {
        std::memcpy(e_.at(--k), e_.at(--i), w);
        hole_ = e_.at(i);
      } else {
        std::memcpy(e_.at(--k), buffered, w);
        --pending_;
      }
    }
  }

  const Elements& e_;
  u8* buffer_;
  std::size_t lo_, mid_, hi_;
  u8* hole_ = nullptr;
  std::size_t next_ = 0;
  std::size_t pending_ = 0;
};

// The end of the run that starts at `start`, made at least kMinRun long (or up to n).
std::size_t next_run(const Elements& e, std::size_t start, std::size_t n) {
  std::size_t end = start + 1;
  if (end < n) {
    if (e.cmp(start, end) < 1) {
      for (++end; end < n && e.cmp(end - 1, end) < 1; ++end) {}
    } else {
      for (++end; end < n && e.cmp(end - 1, end) > 0; ++end) {}
      e.reverse(start, end);
    }
  }
  if (end - start < kMinRun) {
    const std::size_t extended = std::min(start + kMinRun, n);
    e.insert_each(start, end, extended);
    end = extended;
  }
  return end;
}

// The power of the boundary between the runs [s1, s2) and [s2, e2): the first bit where the
// runs' midpoints, as fractions of n, differ.
int boundary_power(std::size_t s1, std::size_t s2, std::size_t e2, std::size_t n) {
  u64 a = static_cast<u64>(s1) + s2;
  u64 b = static_cast<u64>(s2) + e2;
  int power = 0;
  for (;;) {
    ++power;
    if ((a < n) != (b < n)) return power;
    if (a >= n) {
      a -= n;
      b -= n;
    }
    a *= 2;
    b *= 2;
  }
}

}  // namespace

Status merge(void* base, u32 n, u32 width, u32 context, u32 flags, Compare compare) {
  if (n < 2) return Status::ok;
  const u64 buffer_size = static_cast<u64>(n / 2) * width;
  if (buffer_size > std::numeric_limits<u32>::max()) return Status::too_long;
  std::unique_ptr<u8[]> buffer(new (std::nothrow) u8[buffer_size]);
  if (!buffer) return Status::no_memory;
  const Elements e{static_cast<u8*>(base), width, {context, flags, compare}};

  Run stack[kStackSize];
  int top = 0;
  stack[0] = Run{0, 0};  // the bottom entry: never merged
  std::size_t carried_start = 0;
  std::size_t carried_end = next_run(e, 0, n);
  while (carried_end < n) {
    const std::size_t end = next_run(e, carried_end, n);
    const int power = boundary_power(carried_start, carried_end, end, n);
    while (stack[top].power > power) {
      Merge(e, buffer.get(), stack[top].start, carried_start, carried_end).run();
      carried_start = stack[top--].start;
    }
    stack[++top] = Run{carried_start, power};
    carried_start = carried_end;
    carried_end = end;
  }
  for (; top > 0; --top) {
    Merge(e, buffer.get(), stack[top].start, carried_start, carried_end).run();
    carried_start = stack[top].start;
  }
  return Status::ok;
}

}  // namespace zel::sort
