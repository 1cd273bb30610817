// The view both sort engines take of the memory they sort: element addressing, the compare
// callback and element swaps (a 16-byte cell at once, 32 bits at a time when the width allows,
// else byte by byte).
#pragma once
#include <cstddef>
#include <cstring>

#include "runtime/sort.h"

namespace zel::sort {

// The caller's callback with its two opaque words.
struct CallbackOrder {
  u32 context;
  u32 flags;
  Compare compare;

  i32 operator()(const u8* a, const u8* b) const { return compare(a, b, context, flags); }
};

// The signed 32-bit keys at byte `key` of each element, ascending or descending.
struct KeyOrder {
  std::size_t key;
  bool descending;

  i32 operator()(const u8* a, const u8* b) const {
    i32 x, y;
    std::memcpy(&x, (descending ? b : a) + key, 4);
    std::memcpy(&y, (descending ? a : b) + key, 4);
    return x < y ? -1 : (x > y ? 1 : 0);
  }
};

template <class Order>
struct ElementsBy {
  u8* base;
  std::size_t width;
  Order order;

  u8* at(std::size_t i) const { return base + i * width; }
  i32 cmp(std::size_t i, std::size_t j) const { return order(at(i), at(j)); }
  bool greater(std::size_t i, std::size_t j) const { return cmp(i, j) > 0; }

  void swap(std::size_t i, std::size_t j) const { swap_bytes(at(i), at(j)); }

  void swap_bytes(u8* a, u8* b) const {
    if (width == 16) {  // a cell
      u8 t[16];
      std::memcpy(t, a, 16);
      std::memcpy(a, b, 16);
      std::memcpy(b, t, 16);
    } else if (width % 4 == 0) {
      for (std::size_t k = 0; k < width; k += 4) {
        u32 x, y;
        std::memcpy(&x, a + k, 4);
        std::memcpy(&y, b + k, 4);
        std::memcpy(a + k, &y, 4);
        std::memcpy(b + k, &x, 4);
      }
    } else {
      for (std::size_t k = 0; k < width; ++k) {
        const u8 t = a[k];
        a[k] = b[k];
        b[k] = t;
      }
    }
  }

  void reverse(std::size_t first, std::size_t last) const {  // [first, last)
    while (last > first + 1) swap(first++, --last);
  }

  // Insertion of [sorted_end, end) into the ordered [first, sorted_end).
  void insert_each(std::size_t first, std::size_t sorted_end, std::size_t end) const {
    for (std::size_t j = sorted_end; j < end; ++j) {
      for (std::size_t k = j; k > first && greater(k - 1, k); --k) swap(k - 1, k);
    }
  }
};

using Elements = ElementsBy<CallbackOrder>;

// The quicksort's partitioning stage over the first n elements; `hint` > 0 says the first hint
// elements are sorted, < 0 that the last -hint are. Ranges met once `budget` levels are used up
// are finished by heapsort.
void partition_stage(const Elements& e, std::size_t n, std::ptrdiff_t hint, int budget);

}  // namespace zel::sort
