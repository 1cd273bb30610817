// How a marker's work stack hands work to a hungry marker: half of a long bottom range (the rest
// of a long block), else the bottom half of the stack, and never all of the work it keeps.
#include "runtime/collector_sharing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace zel::test {
namespace {

using collector::detail::Range;
using collector::detail::WorkStack;

TEST(WorkSharing, HalfOfTheWorkIsGiven) {
  static Cell cells[4096];
  const std::ptrdiff_t split = WorkStack::kSplitFrom;
  struct Case {
    std::vector<std::ptrdiff_t> lengths;  // of the ranges, bottom first
    std::vector<std::ptrdiff_t> given;    // lengths handed over
    std::vector<std::ptrdiff_t> kept;     // lengths left, bottom first
  } cases[] = {
      {{2 * split, 3, 4}, {split}, {split, 3, 4}},
      {{split, 7}, {split / 2}, {split / 2, 7}},
      {{split - 1, 3, 4}, {split - 1, 3}, {4}},
      {{5, 6, 7, 8}, {5, 6}, {7, 8}},
      {{9}, {9}, {}},
  };
  for (const Case& c : cases) {
    WorkStack work;
    Cell* next = cells;
    for (const std::ptrdiff_t n : c.lengths) {
      work.push({next, next + n});
      next += n;
    }
    std::vector<Range> pool;
    work.give_half(pool);
    ASSERT_EQ(pool.size(), c.given.size());
    for (size_t i = 0; i < pool.size(); ++i) EXPECT_EQ(pool[i].end - pool[i].first, c.given[i]);
    ASSERT_EQ(work.size(), c.kept.size());
    Range all[32];
    size_t count = 0;
    for (const Range r : pool) all[count++] = r;
    std::ptrdiff_t kept[8];
    const size_t left = work.size();
    for (size_t i = left; i-- > 0;) {
      all[count++] = work.pop();
      kept[i] = all[count - 1].end - all[count - 1].first;
    }
    EXPECT_EQ(std::vector<std::ptrdiff_t>(kept, kept + left), c.kept);
    // nothing lost and nothing in two places: the pieces tile the cells pushed
    std::sort(all, all + count, [](Range a, Range b) { return a.first < b.first; });
    const Cell* at = cells;
    for (size_t i = 0; i < count; ++i) {
      EXPECT_EQ(all[i].first, at);
      at = all[i].end;
    }
    EXPECT_EQ(at, next);
  }
}

}  // namespace
}  // namespace zel::test
