// The unstable quicksort, in two stages.
//
// The front end finds an ordered prefix (ascending or descending), samples the rest, and when the
// data looks nearly ordered gathers further ordered runs onto the prefix; a descending prefix is
// reversed. The partitioning stage then sorts the rest with three-way partitions around pivots
// taken from a sorted sample (the prefix at first, then each sorted region, growing sixteen-fold
// per round), finishing small ranges by insertion.
//
// Only swaps move elements, so the memory is always a permutation of the input. A recursion
// budget of about twice the depth a consistent order needs guards against an inconsistent
// callback; a range that exhausts it is finished by heapsort.
#include <bit>

#include "runtime/sort_elements.h"

namespace zel::sort {
namespace {

using Index = std::ptrdiff_t;

constexpr Index kInsertionLimit = 8;

// A window of the elements: partitioning works on sub-ranges with local indexes. Every step
// below is a template over the elements' order, so a known order is compared in line.
template <class E>
struct Range {
  const E& e;
  Index first;

  i32 cmp(Index i, Index j) const { return e.cmp(first + i, first + j); }
  bool greater(Index i, Index j) const { return cmp(i, j) > 0; }
  void swap(Index i, Index j) const { e.swap(first + i, first + j); }
  void swap_run(Index i, Index j, Index count) const {
    for (Index t = 0; t < count; ++t) swap(i + t, j + t);
  }
};

template <class E>
void sift_down(const Range<E>& r, Index root, Index n) {
  for (Index child = 2 * root + 1; child < n; child = 2 * root + 1) {
    if (child + 1 < n && r.greater(child + 1, child)) ++child;
    if (!r.greater(child, root)) return;
    r.swap(root, child);
    root = child;
  }
}

template <class E>
void heap_sort(const Range<E>& r, Index n) {
  for (Index i = n / 2; i-- > 0;) sift_down(r, i, n);
  for (Index end = n - 1; end > 0; --end) {
    r.swap(0, end);
    sift_down(r, 0, end);
  }
}

// The layout a round partitions: a sorted sample's lower part [0, lo) and its upper part of hi
// elements at the end of the region [0, region), the pivot at lo, the unknown elements from
// lo + 1 to `last`.
struct Round {
  Index region;
  Index lo;
  Index hi;
  Index last;
};

// With a sorted sample of h > 2 elements at the front (hint > 0) or the back (hint < 0).
template <class E>
Round sample_round(const Range<E>& r, Index n, Index hint) {
  const Index h = hint < 0 ? -hint : hint;
  const Index region = h > n / 256 ? n : 16 * h - 1;
  if (hint < 0) {
    if (region < n) {
      r.swap_run(0, n - h, h);
      hint = h;
    } else {
      const Index lo = (h + 1) / 2;
      r.swap_run(0, n - h, lo);
      return Round{region, lo - 1, h / 2, lo - 1 + region - h};
    }
  }
  if (region < n) {
    const Index stride = n / region;
    for (Index k = 0; k < region - h; ++k) r.swap(h + k, h + k * stride);
  }
  for (Index j = 1; j <= h / 2; ++j) r.swap(h - j, region - j);
  const Index lo = (h - 1) / 2;
  return Round{region, lo, h / 2, lo + region - h};
}

// Without a sample: the median of three around a pivot drawn from the middle of the region.
template <class E>
Round median_round(const Range<E>& r, Index n) {
  const Index region = n < 512 ? n : 63;
  r.swap(1, region / 2);
  if (r.greater(0, 1)) r.swap(0, 1);
  if (r.greater(1, region - 1)) {
    r.swap(1, region - 1);
    if (r.greater(0, 1)) r.swap(0, 1);
  }
  return Round{region, 1, 1, region - 2};
}

// Three-way partition around the pivot at `lo`; returns the start of the greater part and sets
// `less_end` to the end of the less part (the pivot and its equivalents lie between).
template <class E>
Index partition(const Range<E>& r, const Round& round, Index& less_end) {
  const Index lo = round.lo;
  Index i = lo + 1;
  Index e = lo + 1;
  Index j = round.last;
  for (;;) {
    i32 left = 0;
    while (i <= j && (left = r.cmp(i, lo)) < 0) ++i;
    if (i >= j) break;
    if (left == 0) {
      r.swap(i++, e++);
      continue;
    }
    i32 right = 0;
    while (j >= i && (right = r.cmp(j, lo)) > 0) --j;
    if (i >= j) break;
    r.swap(i, j);
    if (right == 0) r.swap(i, e++);
    ++i;
    --j;
    if (j < i) break;
  }
  const Index equal = e - lo;
  const Index moved = equal < i - e ? equal : i - e;
  for (Index t = 0; t < moved; ++t) r.swap(lo + t, i - 1 - t);
  less_end = i - equal;
  return i;
}

template <class E>
void partition_sort(const Range<E>& r, Index n, Index hint, int budget) {
  while (n >= kInsertionLimit) {
    if (budget <= 0) {
      heap_sort(r, n);
      return;
    }
    const Index h = hint < 0 ? -hint : hint;
    const Round round = h > 2 ? sample_round(r, n, hint) : median_round(r, n);
    Index less_end = 0;
    const Index greater = partition(r, round, less_end);
    if (round.region - greater > round.hi) {
      partition_sort(Range<E>{r.e, r.first + greater}, round.region - greater, -round.hi,
                     budget - 1);
    }
    if (round.region < n) {
      if (less_end > round.lo) partition_sort(r, less_end, round.lo, budget - 1);
      hint = round.region;
    } else {
      if (less_end <= round.lo) return;
      n = less_end;
      hint = round.lo;
      --budget;
    }
  }
  r.e.insert_each(static_cast<std::size_t>(r.first), static_cast<std::size_t>(r.first),
                  static_cast<std::size_t>(r.first + n));
}

// The front end: the length of the ordered prefix it leaves at the front.
template <class E>
Index ordered_prefix(const Range<E>& r, Index n) {
  // 1. The first ordered stretch and its direction.
  int d = 0;
  Index q = 1;
  for (; q < n; ++q) {
    const i32 c = r.cmp(q - 1, q);
    if (d == 0 && c != 0) d = c < 0 ? 1 : -1;
    if ((d > 0 && c > 0) || (d < 0 && c < 0)) break;
  }
  if (d == 0) d = 1;
  Index length = q;  // elements in the prefix
  if (length == n) {
    if (d < 0) r.e.reverse(static_cast<std::size_t>(r.first), static_cast<std::size_t>(n));
    return n;
  }
  // 2. A sparse sample of the rest.
  Index score = length * d;
  for (Index k = length + 1; k < n; k += 97) {
    const i32 c = r.cmp(k - 1, k);
    score += c < 0 ? 1 : (c > 0 ? -1 : 0);
  }
  // 3. Nearly ordered: gather the ordered runs of the rest onto the prefix.
  if ((score < 0 ? -score : score) > n / 512) {
    if ((score > 0) != (d > 0)) {
      length = 0;
      d = -d;
    }
    auto in_order = [&](Index a, Index b) {
      const i32 c = r.cmp(a, b);
      return d > 0 ? c < 1 : c >= 0;
    };
    auto after = [&](Index a, Index b) {
      const i32 c = r.cmp(a, b);
      return d > 0 ? c > 0 : c < 0;
    };
    // A run [b, a) around p + 10 is found in both directions; it never reaches into the prefix.
    for (Index p = length > 0 ? length - 1 : 0; p + 10 < n;) {
      Index a = p + 10;
      while (a < n && in_order(a - 1, a)) ++a;
      Index b = p + 9;
      while (b > length && in_order(b - 1, b)) --b;
      p = a;
      if (a - b < 4) continue;
      if (length > 0) {
        const Index last = length - 1;
        const Index limit = (a - b) / 2 < last / 4 ? (a - b) / 2 : last / 4;
        Index k = 0;
        while (k < limit && after(last - k, b + k)) ++k;
        if (k == limit) continue;
        length -= k;
        b += k;
      }
      if (b != length) r.swap_run(length, b, a - b);
      length += a - b;
    }
  }
  // 4. A descending prefix is turned around.
  if (d < 0) r.e.reverse(static_cast<std::size_t>(r.first), static_cast<std::size_t>(length));
  return length;
}

template <class E>
void quick_sort(const E& e, u32 n) {
  if (n < 2) return;
  const Range<E> r{e, 0};
  const Index count = n;
  const Index prefix = ordered_prefix(r, count);
  if (prefix == count) return;
  partition_sort(r, count, prefix, 2 * static_cast<int>(std::bit_width(n)) + 16);
}

}  // namespace

void partition_stage(const Elements& e, std::size_t n, std::ptrdiff_t hint, int budget) {
  partition_sort(Range<Elements>{e, 0}, static_cast<Index>(n), hint, budget);
}

void quick(void* base, u32 n, u32 width, u32 context, u32 flags, Compare compare) {
  quick_sort(Elements{static_cast<u8*>(base), width, {context, flags, compare}}, n);
}

void quick_by_key(void* base, u32 n, u32 width, u32 key, bool descending) {
  quick_sort(ElementsBy<KeyOrder>{static_cast<u8*>(base), width, {key, descending}}, n);
}

}  // namespace zel::sort
