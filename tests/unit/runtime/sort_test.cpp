// Sort engines: the merge sort against std::stable_sort and the quicksort against std::sort on
// random and patterned data with duplicate keys and several element widths, the comparator sign
// convention, the comparison counts of ordered input, and memory safety when the callback
// throws or is not a consistent order.
#include "runtime/sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "runtime/sort_elements.h"

namespace zel::sort {
namespace {

// The test comparator: the key is the byte at offset `context`, reduced modulo `key_range`;
// flags bit 0 reverses the order. Results are the extreme int32 values, so only their sign can
// matter. It counts calls and can throw after a given number of them.
int key_range = 256;
// calls counts the comparisons that returned. throw_after disables throwing when negative;
// otherwise the call made when calls equals it throws, so 0 throws on the very first call.
long calls = 0;
long throw_after = -1;

// A distinct type, so EXPECT_THROW can tell this exception apart from any other.
struct CallbackError {};

// With key_range 50, byte 200 gives key 0, so small ranges create many duplicate keys.
int key_of(const void* element, u32 offset) {
  return static_cast<const u8*>(element)[offset] % key_range;
}

i32 by_key(const void* a, const void* b, u32 context, u32 flags) {
  // The check comes before the increment, so the call that throws is not counted.
  if (throw_after >= 0 && calls >= throw_after) throw CallbackError{};
  ++calls;
  int ka = key_of(a, context);
  int kb = key_of(b, context);
  if (flags & 1) std::swap(ka, kb);
  return ka < kb ? INT_MIN : (ka > kb ? INT_MAX : 0);
}

// A fixed seed makes failures reproducible. The generator is shared, so each test's data also
// depends on the tests run before it.
std::mt19937 rng(20261214);

// Returns -1, 0 or 1 at random whatever the elements are, which is not a consistent order.
i32 coin(const void*, const void*, u32, u32) { return static_cast<i32>(rng() % 3) - 1; }
// Random for pairs in memory order, "after" otherwise: every element lands above every pivot.
i32 skewed(const void* a, const void* b, u32, u32) {
  return std::less<const void*>()(a, b) ? static_cast<i32>(rng() % 3) - 1 : 1;
}

using Records = std::vector<std::string>;  // one string of `width` bytes per element

Records random_records(std::size_t n, std::size_t width) {
  // Random bytes fill every position, including the key byte, so key ties depend on key_range.
  Records r(n, std::string(width, '\0'));
  for (std::string& s : r) {
    for (char& c : s) c = static_cast<char>(rng());
  }
  return r;
}

std::string flat(const Records& r) {
  std::string s;
  for (const std::string& e : r) s += e;
  return s;
}

// Splits the buffer into width-byte elements and sorts them. Two buffers then compare equal
// exactly when they hold the same elements with the same multiplicities.
std::vector<std::string> pieces(const std::string& bytes, std::size_t width) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < bytes.size(); i += width) out.push_back(bytes.substr(i, width));
  std::sort(out.begin(), out.end());
  return out;
}

bool same_elements(const std::string& a, const std::string& b, std::size_t width) {
  return pieces(a, width) == pieces(b, width);
}

// Resets the comparator globals between runs so counts and throw limits start fresh.
void reset_callback(int range) {
  key_range = range;
  calls = 0;
  throw_after = -1;
}

// Widths include odd and non-power-of-two sizes. Sizes include 0, 1 and the neighbours of 8 and
// 24.
const std::size_t kWidths[] = {1, 2, 3, 4, 5, 7, 16, 20, 48};
const std::size_t kSizes[] = {0, 1, 2, 3, 7, 8, 23, 24, 25, 100, 1000, 5000};

TEST(Sort, MergeSortMatchesStableSort) {
  for (std::size_t width : kWidths) {
    for (std::size_t n : kSizes) {
      for (int range : {3, 50, 256}) {
        reset_callback(range);
        // The key is the middle byte, not byte 0.
        const u32 offset = static_cast<u32>(width / 2);
        Records records = random_records(n, width);
        std::string bytes = flat(records);
        // The flags 1 pass sorts the output of the flags 0 pass. Both std::stable_sort and merge
        // start from that same state, so their results must still match.
        for (u32 flags : {0u, 1u}) {
          std::stable_sort(records.begin(), records.end(),
                           [&](const std::string& a, const std::string& b) {
                             return by_key(a.data(), b.data(), offset, flags) < 0;
                           });
          // Whole buffers are compared, so merge must place equal keys exactly where
          // std::stable_sort does.
          ASSERT_EQ(merge(bytes.data(), static_cast<u32>(n), static_cast<u32>(width), offset, flags,
                          by_key),
                    Status::ok);
          ASSERT_EQ(bytes, flat(records))
              << "width " << width << " n " << n << " keys " << range << " flags " << flags;
        }
      }
    }
  }
}

// Inputs that reach the quicksort's front end and its sampled partitions.
std::vector<u8> pattern(int kind, std::size_t n) {
  std::vector<u8> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<u8>(rng());
  switch (kind) {
    case 0: break;                                          // random
    case 1: std::sort(v.begin(), v.end()); break;           // ascending
    case 2: std::sort(v.rbegin(), v.rend()); break;         // descending
    case 3:                                                 // nearly ascending
      std::sort(v.begin(), v.end());
      // Adds n/50+1 random swaps; n = 2000 gives 41. The n > 1 test keeps rng() % n away from n =
      // 0.
      for (std::size_t k = 0; k < n / 50 + 1 && n > 1; ++k) std::swap(v[rng() % n], v[rng() % n]);
      break;
    case 4:                                                 // nearly descending
      std::sort(v.rbegin(), v.rend());
      for (std::size_t k = 0; k < n / 50 + 1 && n > 1; ++k) std::swap(v[rng() % n], v[rng() % n]);
      break;
    case 5: std::sort(v.begin(), v.begin() + n / 2); break;  // sorted half, random half
    case 6:                                                 // ascending then descending
      std::sort(v.begin(), v.begin() + n / 2);
      // Sorts the last n - n/2 elements descending through reverse iterators. For n = 7, the first
      // 3 ascend and the last 4 descend.
      std::sort(v.rbegin(), v.rbegin() + (n - n / 2));
      break;
    case 7: std::fill(v.begin(), v.end(), 7); break;        // all equal
    case 8:                                                 // ascending runs of random length
      for (std::size_t i = 0; i < n;) {
        // Runs are 5 to 304 elements long, and the last run is cut at n.
        const std::size_t len = std::min<std::size_t>(n - i, 5 + rng() % 300);
        std::sort(v.begin() + i, v.begin() + i + len);
        i += len;
      }
      break;
  }
  return v;
}

TEST(Sort, QuickSortOrdersEveryPattern) {
  const std::size_t sizes[] = {0, 1, 2, 7, 8, 9, 63, 64, 511, 512, 2000, 40000};
  for (std::size_t width : {1, 4, 5, 16}) {
    for (std::size_t n : sizes) {
      // This amounts to width != 4 && n > 2000, so only width 4 runs the 40000-element case.
      if ((width == 16 && n > 2000) || (width != 4 && n > 2000)) continue;
      for (int kind = 0; kind <= 8; ++kind) {
        for (int range : {4, 256}) {
          reset_callback(range);
          const std::vector<u8> keys = pattern(kind, n);
          Records records = random_records(n, width);
          // Byte 0 carries the patterned key and the other bytes stay random. Only key order and
          // the element multiset are checked, not the order of equal keys.
          for (std::size_t i = 0; i < n; ++i) records[i][0] = static_cast<char>(keys[i]);
          const std::string before = flat(records);
          std::string bytes = before;
          quick(bytes.data(), static_cast<u32>(n), static_cast<u32>(width), 0, 0, by_key);
          ASSERT_TRUE(same_elements(bytes, before, width)) << "kind " << kind << " n " << n;
          for (std::size_t i = 1; i < n; ++i) {
            ASSERT_LE(key_of(&bytes[(i - 1) * width], 0), key_of(&bytes[i * width], 0))
                << "kind " << kind << " n " << n << " width " << width << " at " << i;
          }
        }
      }
    }
  }
}

// The signed 32-bit key at byte 8 of 16-byte elements, as the keyed quicksort reads it.
i32 by_int_key(const void* a, const void* b, u32, u32 flags) {
  i32 ka, kb;
  // memcpy reads the key without needing 4-byte alignment.
  std::memcpy(&ka, static_cast<const u8*>(a) + 8, 4);
  std::memcpy(&kb, static_cast<const u8*>(b) + 8, 4);
  if (flags & 1) std::swap(ka, kb);
  return ka < kb ? -1 : (ka > kb ? 1 : 0);
}

TEST(Sort, KeyedQuickSortGivesTheCallbacksPermutation) {
  for (std::size_t n : {0, 1, 2, 9, 64, 600, 5000}) {
    for (int kind = 0; kind <= 8; ++kind) {
      for (bool descending : {false, true}) {
        const std::vector<u8> keys = pattern(kind, n);
        Records records = random_records(n, 16);  // other bytes tell equal keys apart
        for (std::size_t i = 0; i < n; ++i) {
          // The key spreads over the signed range: byte 130 gives 2 * 16777216 + 1 = 33554433, and
          // bytes below 128 give negative keys. Equal keys arise exactly when the bytes are equal.
          const i32 key = (static_cast<i32>(keys[i]) - 128) * 16777216 + keys[i] % 3;
          std::memcpy(records[i].data() + 8, &key, 4);
        }
        std::string by_callback = flat(records);
        std::string by_key_order = by_callback;
        quick(by_callback.data(), static_cast<u32>(n), 16, 0, descending ? 1 : 0, by_int_key);
        quick_by_key(by_key_order.data(), static_cast<u32>(n), 16, 8, descending);
        // The keyed sort must match the callback sort byte for byte, including where elements with
        // equal keys end up, in both directions.
        ASSERT_EQ(by_key_order, by_callback) << "kind " << kind << " n " << n;
      }
    }
  }
}

TEST(Sort, TheHeapsortFallbackOrdersARange) {
  for (std::size_t n : {8, 9, 100, 3001}) {
    reset_callback(40);
    Records records = random_records(n, 3);
    const std::string before = flat(records);
    std::string bytes = before;
    const Elements e{reinterpret_cast<u8*>(bytes.data()), 3, {1, 0, by_key}};
    partition_stage(e, n, 0, 0);  // no recursion budget left
    ASSERT_TRUE(same_elements(bytes, before, 3));
    for (std::size_t i = 1; i < n; ++i) {
      // Elements are checked by byte 1 of each 3-byte element.
      ASSERT_LE(key_of(&bytes[(i - 1) * 3], 1), key_of(&bytes[i * 3], 1)) << n << " at " << i;
    }
  }
}

TEST(Sort, QuickSortHonoursTheCallerWords) {
  reset_callback(256);
  Records records = random_records(3000, 6);
  std::string bytes = flat(records);
  quick(bytes.data(), 3000, 6, 5, 1, by_key);  // key at offset 5, descending
  for (std::size_t i = 1; i < 3000; ++i) {
    // Checks that keys at offset 5 never increase.
    ASSERT_GE(key_of(&bytes[(i - 1) * 6], 5), key_of(&bytes[i * 6], 5)) << i;
  }
}

// For 0 or 1 elements, neither engine calls the callback.
TEST(Sort, OrderedInputCostsOnePass) {
  for (std::size_t n : {0, 1}) {
    reset_callback(256);
    u8 data[1] = {42};
    ASSERT_EQ(merge(data, static_cast<u32>(n), 1, 0, 0, by_key), Status::ok);
    quick(data, static_cast<u32>(n), 1, 0, 0, by_key);
    EXPECT_EQ(calls, 0);
  }
  std::vector<u8> down(200);
  for (std::size_t i = 0; i < down.size(); ++i) down[i] = static_cast<u8>(255 - i);
  std::vector<u8> up = down;
  std::reverse(up.begin(), up.end());
  for (bool use_merge : {true, false}) {
    std::vector<u8> v = down;
    reset_callback(256);
    if (use_merge) {
      ASSERT_EQ(merge(v.data(), 200, 1, 0, 0, by_key), Status::ok);
    } else {
      quick(v.data(), 200, 1, 0, 0, by_key);
    }
    EXPECT_EQ(v, up);
    // A strictly descending input of 200 elements costs exactly n - 1 = 199 comparisons, one per
    // adjacent pair, in both engines.
    EXPECT_EQ(calls, 199) << (use_merge ? "merge" : "quick");
  }
}

TEST(Sort, ABufferTooLargeForThirtyTwoBitsIsRefused) {
  reset_callback(256);
  // 0xFFFFFFFF elements of 4 bytes do not fit in 32 bits. The call is refused before the null data
  // is touched or the callback is called.
  EXPECT_EQ(merge(nullptr, 0xFFFFFFFFu, 4, 0, 0, by_key), Status::too_long);
  EXPECT_EQ(calls, 0);
}

void run_engine(bool use_merge, std::string& bytes, std::size_t width) {
  // The element count comes from the buffer size. The ASSERT inside this void helper returns only
  // from the helper.
  const u32 n = static_cast<u32>(bytes.size() / width);
  if (use_merge) {
    ASSERT_EQ(merge(bytes.data(), n, static_cast<u32>(width), 0, 0, by_key), Status::ok);
  } else {
    quick(bytes.data(), n, static_cast<u32>(width), 0, 0, by_key);
  }
}

TEST(Sort, AThrowingCallbackLeavesAPermutation) {
  for (std::size_t width : {3, 16}) {
    for (bool use_merge : {true, false}) {
      const std::string before = flat(random_records(1500, width));
      std::string sorted = before;
      reset_callback(40);
      run_engine(use_merge, sorted, width);
      // The count from a full run sets the throw limits, so the throws range from the first call
      // to the last.
      const long total = calls;
      // From the first call to the last one, through the runs, merges and partitions between.
      for (long limit : {0L, 1L, 30L, total / 5, total / 2, total - 1}) {
        std::string bytes = before;
        reset_callback(40);
        throw_after = limit;
        // The exception leaves either engine, yet the buffer must still hold a permutation of its
        // input.
        EXPECT_THROW(run_engine(use_merge, bytes, width), CallbackError) << limit;
        EXPECT_TRUE(same_elements(bytes, before, width))
            << (use_merge ? "merge" : "quick") << " stopped after " << limit << " of " << total;
      }
    }
  }
}

TEST(Sort, AnInconsistentCallbackStaysWithinTheElements) {
  for (std::size_t n : {9, 100, 600, 5000, 20000}) {
    for (std::size_t width : {2, 12}) {
      for (int kind : {0, 1, 3}) {
        std::vector<u8> keys = pattern(kind, n);
        Records records = random_records(n, width);
        for (std::size_t i = 0; i < n; ++i) records[i][0] = static_cast<char>(keys[i]);
        const std::string before = flat(records);
        // Neither callback is a consistent order. Both engines must end with the same elements and
        // no bytes lost or duplicated, and merge still reports ok.
        for (Compare compare : {coin, skewed}) {
          std::string a = before;
          std::string b = before;
          ASSERT_EQ(merge(a.data(), static_cast<u32>(n), static_cast<u32>(width), 0, 0, compare),
                    Status::ok);
          quick(b.data(), static_cast<u32>(n), static_cast<u32>(width), 0, 0, compare);
          EXPECT_TRUE(same_elements(a, before, width)) << n;
          EXPECT_TRUE(same_elements(b, before, width)) << n;
        }
      }
    }
  }
}

}  // namespace
}  // namespace zel::sort
