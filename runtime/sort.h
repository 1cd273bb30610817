// Sorting of fixed-width elements in place through a compare callback: a stable merge sort and
// an unstable quicksort. Both work on raw memory (16-byte cells, 1, 2 or 4-byte string units,
// records of several cells) and know nothing of values.
//
// Compare callback contract: compare(a, b, context, flags) gets the addresses of two elements
// and the caller's two opaque words; it returns a value greater than 0 when a must come after b,
// 0 when they are equivalent, and less than 0 when a must come before b. The engines only test
// a result for > 0, < 1 or == 0.
//
// Invariants:
// - The memory stays a permutation of the input elements at every step, also when the callback
//   throws (a language error travels as a C++ exception): the merge sort's temporary buffer is
//   written back and freed on the way out. Only the order is then unspecified.
// - A callback that is not a consistent order cannot make either engine step outside the
//   elements or recurse without bound; the order is then unspecified.
// - The caller keeps the elements from moving while the sort runs (a callback that runs the
//   collector must not get the sorted buffer moved under the engine).
#pragma once
#include "runtime/arena.h"

namespace zel::sort {

using Compare = i32 (*)(const void* a, const void* b, u32 context, u32 flags);

enum class Status : u8 {
  ok,
  too_long,   // the temporary buffer (n / 2 elements) exceeds 32 bits: script `too-long`
  no_memory,  // the temporary buffer cannot be had: internal `no-memory`
};

// Stable: elements that compare equal keep their order. Needs n / 2 elements of extra memory.
[[nodiscard]] Status merge(void* base, u32 n, u32 width, u32 context, u32 flags, Compare compare);

// Unstable, in place; ordered and nearly ordered input is recognised up front.
void quick(void* base, u32 n, u32 width, u32 context, u32 flags, Compare compare);

// quick with the order of the signed 32-bit integers at byte `key` of each element (the other
// way round when descending): the very order a callback comparing them gives, without the call.
void quick_by_key(void* base, u32 n, u32 width, u32 key, bool descending);

}  // namespace zel::sort
